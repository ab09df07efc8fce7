#include "battle/match/mirror_round/player_2_enemy_move.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "battle/match/battle_paths.h"
#include "battle/match/gameplay_multi.h"
#include "battle/match/mirror_round/mirror_round.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"

namespace kb::battle {

void player_2_enemy_move::start() {
    GameObject& self = game_object();
    self.local_scale = {4.0f, 4.0f, 1.0f};
    const std::string& name = self.name();
    kind = enemy_kind_of(name.size() > 5 ? name[5] : '0');
    const MirrorRound* round = MirrorRound::current();
    // Player 1's own rule, so the copy keeps pace with the enemy it shows.
    speed = enemy_speed(kind, round ? round->map_level() : 1);
    xx = yy = 0;
}

void player_2_enemy_move::report(float x, float y, const std::string& direction) {
    GameObject& self = game_object();
    const Vec3 from = self.position();
    self.set_position(Vec3{x, y, 1.0f});
    smoother.jumped(self, from);
    if (!direction.empty())
        self.set_name("enee_8_" + direction);
}

void player_2_enemy_move::update() {
    GameObject& self = game_object();
    const float dt = delta_time();
    MirrorRound* round = MirrorRound::current();
    if (const GamePlay_multi* match = round ? round->match() : nullptr; match && match->game_finish)
        return;
    const std::string& name = self.name();
    if (name.size() > 7) {
        switch (name[7]) {
            case 'l':
                xx = -1, yy = 0;
                break;
            case 'r':
                xx = 1, yy = 0;
                break;
            case 'u':
                xx = 0, yy = 1;
                break;
            case 'd':
                xx = 0, yy = -1;
                break;
            default:
                break;
        }
        self.set_name(name.substr(0, 6));
    }
    const Vec3 p = self.position();
    self.set_position(
        move_towards(p, Vec3{p.x + static_cast<float>(xx), p.y + static_cast<float>(yy), p.z}, speed * dt));
    smoother.step(self, dt);
    if (round)
        round->note_enemy_step(smoother.largest_step);
}

void player_2_enemy_move::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols, xx, yy, speed, kind);
    smoother.write_state(out);
    const Vec3 p = game_object().position();
    out["position"] = {p.x, p.y, p.z};
}

}  // namespace kb::battle

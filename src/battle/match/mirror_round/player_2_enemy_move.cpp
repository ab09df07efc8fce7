/*
 * Moves an enemy copy between player 1's reports. A report sets the place at once and leaves the
 * direction in the object's name; the next update takes it from there, walks on and lets the
 * smoother glide the picture. Both ways of moving check the mirror round's field first.
 */
#include "battle/match/mirror_round/player_2_enemy_move.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "battle/match/battle_paths.h"
#include "battle/match/gameplay_multi.h"
#include "battle/match/map_cells.h"
#include "battle/match/mirror_round/mirror_round.h"
#include "battle/match/walk_on.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"

namespace kb::battle {

void player_2_enemy_move::start() {
    GameObject& self = game_object();
    self.local_scale = {4.0f, 4.0f, 1.0f};
    const std::string& name = self.name();
    // The sixth character holds the kind. It is read once here, because report later writes 8 in
    // that place whatever the kind is.
    kind = enemy_kind_of(name.size() > 5 ? name[5] : '0');
    const MirrorRound* round = MirrorRound::current();
    // Player 1's own rule, so the copy keeps pace with the enemy it shows.
    speed = enemy_speed(kind, round ? round->map_level() : 1);
    xx = yy = 0;
}

bool player_2_enemy_move::may_enter(int c, int r) const {
    const MirrorRound* round = MirrorRound::current();
    const bomber::TileBankRef bank = round ? round->field() : nullptr;
    // The enemy kind that passes bricks is the only one that enters them, as on player 1's device.
    return bank && bomber::tile::enemy_may_enter(bomber::tile_at(*bank, c, r), kind == 4) &&
           !kept_out_of_corner(kind == 4, time_alive, c, r);
}

bool player_2_enemy_move::clear_of_stone(float x, float y) const {
    if (!bomber::grid::on_field(x, y))
        return false;
    const MirrorRound* round = MirrorRound::current();
    const bomber::TileBankRef bank = round ? round->field() : nullptr;
    if (!bank)
        return true;
    // A point between cells overlaps up to four: (2.3, 1) touches (2, 1) and (3, 1), while a
    // whole-number place gives the same cell each time. A missing cell blocks like stone.
    for (const float cx : {std::floor(x), std::ceil(x)}) {
        for (const float cy : {std::floor(y), std::ceil(y)}) {
            const GameObject* cell = bomber::tile_at(*bank, static_cast<int>(cx), static_cast<int>(cy));
            if (cell == nullptr || (cell->active_self() && cell->name() == bomber::tile::stone))
                return false;
        }
    }
    return true;
}

void player_2_enemy_move::report(float x, float y, const std::string& direction) {
    if (!clear_of_stone(x, y))
        return;
    GameObject& self = game_object();
    // The old place has to be taken before the move, since the smoother needs both ends of the
    // jump.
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
    // Returning before the clock and the walk freezes the copy once the end board is up.
    if (const GamePlay_multi* match = round ? round->match() : nullptr; match && match->game_finish)
        return;
    time_alive += dt;
    const std::string& name = self.name();
    // A name such as "enee_8_l" carries its direction at index 7. Cutting it back to "enee_8"
    // makes each report count once; an unknown letter is cut off too but leaves the direction as
    // it was.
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
    // Between reports it never walks into stone or off the field.
    self.set_position(
        walk_on(self.position(), xx, yy, speed * dt, [this](int c, int r) { return may_enter(c, r); }));
    smoother.step(self, dt);
    if (round)
        round->note_enemy_step(smoother.largest_step);
}

void player_2_enemy_move::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols, xx, yy, speed, kind, time_alive);
    smoother.write_state(out);
    const Vec3 p = game_object().position();
    out["position"] = {p.x, p.y, p.z};
}

}  // namespace kb::battle

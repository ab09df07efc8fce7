/*
 * Places the companion as a mirror image of the classic player and plays the matching clip, frame
 * by frame. Without that player it keeps its last place and clip.
 */
#include "maze/player_action_team.h"

#include <nlohmann/json.hpp>

#include "maze/maze_art.h"
#include "maze/player_action.h"
#include "platform/core/engine.h"

namespace kb::maze {

void player_action_team::start() {
    game_object().local_scale = {3.6f, 3.6f, 1.0f};
}

void player_action_team::update() {
    const player_action* player = player_action::instances.get();
    if (player == nullptr)
        return;
    GameObject& self = game_object();
    const bomber::FigureLook& look = art::look_of(1);
    const std::optional<bomber::Dir> dir = player->can_move ? player->walking() : std::nullopt;
    if (Animator* a = self.animator())
        a->play(std::string(dir ? look.walk(*dir) : look.stand));
    if (player->can_move) {
        const Vec3 p = player->player_pos;
        // The row is mirrored as rows minus y, so y = 2 lands at rows - 2; while the player cannot
        // move, the companion stays where it is.
        self.set_position({p.x, static_cast<float>(player_action::rows) - p.y, 0.0f});
    }
}

void player_action_team::write_state(nlohmann::json& out) const {
    const Vec3 p = game_object().position();
    out["position"] = {p.x, p.y, p.z};
    out["shown"] = game_object().active_self();
}

}  // namespace kb::maze

/*
 * Fits the shared launcher, EggShooter, to the endless game: it ties the launcher to the EggsGen
 * grid, adds points to the GamePlayController's score and draws the next colour from all eight,
 * whatever is left on the board.
 */
#include "eggs/shooting_egg.h"

#include <nlohmann/json.hpp>

#include "eggs/eggs_gen.h"
#include "eggs/game_play_controller.h"
#include "platform/core/engine.h"

namespace kb::eggs {

void shooting_egg::awake() {
    EggShooter::awake();
    _MakeInstance();
}

EggGridOwner* shooting_egg::grid_owner() const {
    return EggsGen::instances.get();
}

EggController* shooting_egg::controller() const {
    return GamePlayController::instances.get();
}

GameObject* shooting_egg::top_bar_reference() const {
    if (tileBank == nullptr)
        return nullptr;
    // Only the top row is searched, because the ceiling of the endless game stays there and
    // descents refill it.
    for (int c = 0; c < cols; ++c) {
        std::size_t i = static_cast<std::size_t>((rows - 1) * cols + c);
        if (i < tileBank->size() && (*tileBank)[i]->active_self())
            return (*tileBank)[i];
    }
    return nullptr;
}

void shooting_egg::add_score(int points) {
    if (GamePlayController* c = GamePlayController::instances.get())
        c->score += points;
}

int shooting_egg::lattice_parity() const {
    // The top row sits on the even columns exactly when the next new row will use the odd ones.
    EggsGen* g = EggsGen::instances.get();
    // After the first descent x_chanle is 1 and the row just added sits on the odd columns.
    return g != nullptr ? g->x_chanle : 0;
}

void shooting_egg::choose_next_colour() {
    paint_egg(pre_shooting_ball.get(), engine().random().range(0, 8));
}

void shooting_egg::write_state(nlohmann::json& out) const {
    write_common_state(out);
}

}  // namespace kb::eggs

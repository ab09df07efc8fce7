/*
 * Runs the endless game's grid: awake publishes the instance, start fills the tile bank row by row
 * and then creates the launcher eggs, and a descent shifts the rows down and paints a new one on
 * top. x_chanle carries the column parity from one descent to the next.
 */
#include "eggs/eggs_gen.h"

#include <nlohmann/json.hpp>

#include "eggs/game_play_controller.h"
#include "eggs/shooting_egg.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"

namespace kb::eggs {

void EggsGen::awake() {
    ballsSprites = "eggs_resource";
    if (shooting_ball_template.empty())
        shooting_ball_template = "Prefabs/egg_shooter";
    _MakeInstance();
}

void EggsGen::start() {
    Random& random = engine().random();
    tileBank.reserve(grid::cell_count);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            int colour = random.range(0, 8);
            // Row 0 is the bottom row. Eggs sit where row plus column is even, which staggers
            // neighbouring rows, and rows 0 to 7 start empty.
            bool hidden = (r + c) % 2 == 1 || (r % 2 == 1 && c == cols - 1) || r <= 7;
            create_tile(r, c, colour, !hidden);
        }
    }
    create_launcher_eggs([&random] { return random.range(0, 8); });
}

void EggsGen::Balls_fall() {
    time_to_fall = 0.0f;
    shift_down();
    Random& random = engine().random();
    int top = cols * (rows - 1);
    for (int c = 0; c < cols; ++c) {
        GameObject* t = tileBank[static_cast<std::size_t>(top + c)];
        bool even = c % 2 == 0;
        bool filled = x_chanle == 1 ? even : !even;
        if (filled) {
            grid::paint(*t, random.range(0, 8), ballsSprites);
            t->set_active(true);
        } else {
            t->set_active(false);
        }
    }
    // Alternates between 1 and 0 so that the next row interleaves with this one: even columns now,
    // odd columns next.
    x_chanle = (x_chanle + 1) % 2;
    check_bottom_row();
}

EggShooter* EggsGen::shooter() const {
    return shooting_egg::instances.get();
}

EggController* EggsGen::controller() const {
    return GamePlayController::instances.get();
}

void EggsGen::write_state(nlohmann::json& out) const {
    write_common_state(out);
    KB_STATE_FIELDS(out, x_chanle);
}

}  // namespace kb::eggs

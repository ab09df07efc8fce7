/*
 * Destroys its object once it drops below y = -2, skipping one already destroyed.
 */
#include "eggs/ball_fall_destroy.h"

#include "platform/core/engine.h"

namespace kb::eggs {

void ball_fall_destroy::update() {
    if (game_object().position().y < -2.0f && !game_object().is_destroyed())
        engine().destroy(game_object());
}

}  // namespace kb::eggs

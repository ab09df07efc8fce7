/*
 * Plays a short explosion by stepping through the tank sheet on a timer, then destroys its own
 * object. The name given at creation decides in `start` whether it is also shrunk and heard.
 */
#include "tank/boom.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/state_fields.h"

namespace kb::tank {

void boom::start() {
    k = 20;
    all_Sprite = "tank_sprite_1";
    if (game_object().name() == "boom_sound") {
        game_object().local_scale = Vec3{0.8f, 0.8f, 1.0f};
        engine().audio().play("Sounds/boom");
    }
}

void boom::update() {
    tt += delta_time();
    if (tt <= 0.15f)
        return;
    tt = 0.0f;
    // Counts before drawing: the first step shows 21, and reaching 25 ends it.
    ++k;
    if (k < 25) {
        if (SpriteRenderer* sr = game_object().sprite()) {
            sr->sheet = all_Sprite;
            sr->index = k;
        }
    } else {
        engine().destroy(game_object());
    }
}

void boom::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, all_Sprite);
    out["sr"] = game_object().sprite() ? game_object().sprite()->index : -1;
    KB_STATE_FIELDS(out, tt, k);
}

}  // namespace kb::tank

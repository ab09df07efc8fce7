/*
 * All the work happens once, in `start`: the flame is an object with its own timed removal, so it
 * stays visible after its creator is destroyed.
 */
#include "bomber/bomb_enemy.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/state_fields.h"

namespace kb::bomber {

void bomb_enemy::start() {
    if (GameObject* flame = engine().instantiate(giua_anim, game_object().position(), 0.0f)) {
        flame->set_name("bom_enemy");
        engine().destroy(*flame, 0.3f);
    }
    engine().destroy(game_object());
}

void bomb_enemy::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, giua_anim);
}

}  // namespace kb::bomber

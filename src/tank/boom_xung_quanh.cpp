/*
 * Adds up frame time and destroys its own object in the first frame where the total exceeds half a
 * second.
 */
#include "tank/boom_xung_quanh.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/state_fields.h"

namespace kb::tank {

void boom_xung_quanh::update() {
    time_count += delta_time();
    if (time_count > 0.5f)
        engine().destroy(game_object());
}

void boom_xung_quanh::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, time_count);
}

}  // namespace kb::tank

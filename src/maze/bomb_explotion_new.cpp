/*
 * Derives a cell index from the marker's position at start and logs later contacts under it.
 */
#include "maze/bomb_explotion_new.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"

namespace kb::maze {

void bomb_explotion_new::start() {
    const Vec3 p = game_object().position();
    // The 0.3 keeps a position just short of a whole number in its cell: 2.9 becomes 3.2 and
    // truncates to 3, not 2.
    index = truncate_to_int(p.x + 0.3f) + truncate_to_int(p.y + 0.3f) * bomber::grid::stride;
}

void bomb_explotion_new::on_contact_begin(GameObject& other) {
    std::string line = "trail marker ";
    line.append(std::to_string(index)).append(" touched by ").append(other.name());
    engine().log().write(line);
}

void bomb_explotion_new::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols, index);
}

}  // namespace kb::maze

/*
 * Takes the marker's cell index from its position once, at start, then logs that index with the
 * other object's name at each contact. Contact changes none of the marker's own state.
 */
#include "maze/bomb_explotion_new.h"

#include <nlohmann/json.hpp>

#include "bomber/bomb_fuse.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"

namespace kb::maze {

void bomb_explotion_new::start() {
    index = bomber::BombFuse::cell_index(game_object().position());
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

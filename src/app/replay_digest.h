#pragma once

#include <nlohmann/json.hpp>

namespace kb {
class Engine;
}

namespace kb::app {

/// The state digest that a replay compares with its recording: the scene asked for and the screen built,
/// the frames run, the round figures of the live game (the fields of its round manager under their rule
/// names, for every round class a registered game names), and a hash of every object as `dump` prints it.
nlohmann::ordered_json state_digest(const Engine& engine);

}  // namespace kb::app

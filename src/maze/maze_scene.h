#pragma once

#include "maze/gameplay_manager.h"

namespace kb {
class Engine;
}

namespace kb::maze {

/// Builds the screen of a maze mode: the field's generator, the manager, the mode's player (and in the
/// classic rules the hidden companion), the direction pad, the bomb button, the top bar, the boards and
/// the keys.
void build_maze_scene(Engine& engine, MazeMode mode);

}  // namespace kb::maze

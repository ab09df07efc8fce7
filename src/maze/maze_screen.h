#pragma once

namespace kb {
class Engine;
}

namespace kb::maze {

class GamePlay_manager;

/// The maze screen around the field: the top bar (sound, settings, level, score, time, lives), the skin,
/// pillar and companion controls with their labels, the direction pad and the bomb button, the four
/// boards and the keys. Nothing covers the field's start corner. Hands the labels, buttons and boards to
/// `manager`.
void build_maze_screen(Engine& engine, GamePlay_manager& manager);

}  // namespace kb::maze

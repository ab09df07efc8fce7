#pragma once

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::maze {

class GamePlay_manager;

/// The maze screen around the field: the top bar (sound, settings, level, score, time, lives), the skin,
/// pillar and companion controls with their labels, the direction pad and the bomb button, the four
/// boards and the keys. Nothing covers the field's start corner. Hands the labels, buttons and boards to
/// `manager`.
/// A resize places it again for a screen `w` x `h` (the manager then sizes the pad and fits the camera).
void build_maze_screen(Engine& engine, GamePlay_manager& manager);
/// Places what `build_maze_screen` built under `canvas` again for a screen `w` x `h` pixels.
void place_maze_screen(Engine& engine, GameObject& canvas, GamePlay_manager& manager, float w, float h);

}  // namespace kb::maze

#pragma once

#include <string_view>

namespace kb {
class Engine;
}

namespace kb::maze {

/// Resource paths of the maze modes' templates. The classic bomb, the flames and the effects are the
/// bomber's.
namespace path {
inline constexpr std::string_view stone = "Prefab_maze/stone";
inline constexpr std::string_view brick = "Prefab_maze/brick";
inline constexpr std::string_view brick_off = "Prefab_maze/brick_off";
/// Enemy templates of kinds 0 to 4; the copies' names carry the kind digit at position 5.
inline constexpr std::string_view enemy[5] = {"Prefab_maze/enemy0", "Prefab_maze/enemy1",
                                              "Prefab_maze/enemy2", "Prefab_maze/enemy3",
                                              "Prefab_maze/enemy4"};
inline constexpr std::string_view bomb_team = "Prefab_maze/bomb_team";
inline constexpr std::string_view trail_marker = "Prefab_maze/trail_marker";
inline constexpr std::string_view loop_blast = "Prefab_maze/boom_new";
inline constexpr std::string_view joystick = "Prefab_maze/joystick";
inline constexpr std::string_view put_bomb = "Prefab_maze/putBomb";
}  // namespace path

/// Object names the enemy copies carry.
namespace object_name {
inline constexpr std::string_view enemy[5] = {"enemy0_maze", "enemy1_maze", "enemy2_maze", "enemy3_maze",
                                              "enemy4_maze"};
}

/// Registers the templates above. The bomber's templates must be registered already.
void register_templates(Engine& engine);

}  // namespace kb::maze

#pragma once

#include <string_view>

#include "bomber/bomber_figure.h"
#include "bomber/direction.h"

/// Resource names of the maze modes' art. The maze paints and registers its own sheets
/// (`register_art`); the field tiles, flames and power-ups are the bomber's.
namespace kb::maze::art {

/// "block_stone": 0 a stone block, 6 a trail wall (a hedge, not a stone).
inline constexpr std::string_view block_stone = "block_stone";
inline constexpr int stone_picture = 0;
inline constexpr int trail_wall_picture = 6;
/// "block_fruit": 20 fruit bricks.
inline constexpr std::string_view block_fruit = "block_fruit";
inline constexpr int fruit_count = 20;
/// "maze_effects": 0 to 3 the loop explosion, 4 and 5 a trail marker.
inline constexpr std::string_view effect_sheet = "maze_effects";

/// The figure sets of the three skins.
inline constexpr std::string_view skin0_sheet = "MainGame";
inline constexpr std::string_view skin2_sheet = "crawlix";
inline constexpr std::string_view zombie_sheet = "zombies";

/// The animations of skin 0, 1 or 2 (out of range: skin 1). Every skin dies with "chara_item_edit_23".
const bomber::FigureLook& look_of(int man_woman);
/// The standing animation the skin button gives the classic player: as `look_of`, except skin 1, which
/// stands with "chara_item_edit_main_25".
std::string_view skin_stand(int man_woman);
/// The skin's label: "Woman", "Crawlix", "Man".
std::string_view skin_label(int man_woman);
/// The classic player's scale in a skin: 6.3, 3.6, 2.
float skin_scale(int man_woman);

/// The animation of an enemy of kind digit `kind` in skin 0 or 1 ("MainGame_7", "chara_item_edit_4", ...);
/// empty for another kind.
std::string_view enemy_animation(int man_woman, char kind);
/// The skin-2 enemy animation: "zombies_" + kind + "_" + the direction letter, or "zombies_4".
std::string zombie_animation(char kind, bomber::Dir dir);
/// An enemy's scale in a skin: 6, 4, 3.
float enemy_scale(int man_woman);

inline constexpr std::string_view loop_blast_animation = "maze_blast";
inline constexpr std::string_view marker_animation = "trail_marker";

/// Registers the maze's sheets and animations with the asset registry (again is harmless).
void register_art();

}  // namespace kb::maze::art

#pragma once

#include <string_view>

/// The tank game's sheets and their picture numbers, for templates and scenes choosing a look. The numbers
/// the game rules fix (0-3, 5-7, 10-12, 21-26, 29, 30, 34-38 and the power-ups) are listed here as well,
/// so every number has one home.
namespace kb::tank::art {

inline constexpr std::string_view tank_sheet = "tank_sprite_1";
inline constexpr std::string_view element_sheet = "tank_sprite_element";

// "tank_sprite_1": 32 px pictures, 2 world units at scale 1.
inline constexpr int player_0_stars = 0;  ///< 1, 2, 3: more stars
inline constexpr int player_shell = 4;
inline constexpr int enemy_kind_1 = 5;  ///< 6, 7: kinds 2 and 3
inline constexpr int enemy_shell = 8;
inline constexpr int brick = 9;           ///< whole brick tile
inline constexpr int arrival_first = 10;  ///< 10, 11, 12
inline constexpr int stone = 13;
inline constexpr int grass = 14;
inline constexpr int snow = 15;
inline constexpr int river = 16;  ///< 16, 17, 28: the water's three frames
inline constexpr int brick_quarter = 18;
inline constexpr int stone_quarter = 19;
inline constexpr int grass_quarter = 20;
inline constexpr int explosion_first = 21;  ///< 21 to 24
inline constexpr int shield_a = 25;
inline constexpr int shield_b = 26;
inline constexpr int spark = 27;
inline constexpr int castle_stone = 29;
inline constexpr int castle_brick = 30;
inline constexpr int floor = 31;
inline constexpr int wall = 32;
inline constexpr int gun_badge = 33;
inline constexpr int eagle = 34;
inline constexpr int eagle_destroyed = 35;
inline constexpr int icon_life = 36;
inline constexpr int icon_enemy = 37;
inline constexpr int icon_level = 38;
inline constexpr int icon_star = 39;

/// Registers the tank game's sheets and animations with the asset registry (again is harmless).
void register_art();

}  // namespace kb::tank::art

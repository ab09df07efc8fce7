#pragma once

/// Picture numbers of the generated sheets beyond those the game rules fix, for templates and scenes
/// choosing a look. The fixed ones (tank 0-3, 5-7, 10-12, 21-26, 29, 30, 34-38; "Main_resource" 45, 46,
/// 71; the power-up pictures) are listed here as well so every number has one home.
namespace kb::art {

// "tank_sprite_1": 32 px pictures, 2 world units at scale 1.
namespace tank {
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
}  // namespace tank

// "Main_resource": 32 px pictures, 1/6 world unit at scale 1 (one cell at scale 6).
namespace bomber {
inline constexpr int brick = 0;
inline constexpr int brick_cracked = 1;
inline constexpr int pillar = 2;
inline constexpr int border_stone = 3;
inline constexpr int bomb_first = 4;            ///< 4 to 7, the "bomb_fuse" animation
inline constexpr int flame_centre_first = 8;    ///< 8 to 11
inline constexpr int flame_ray_first = 12;      ///< 12 to 15, horizontal
inline constexpr int flame_tip_first = 16;      ///< 16 to 19, pointing right
inline constexpr int flame_blocked_first = 20;  ///< 20 to 23
inline constexpr int crumble_first = 24;        ///< 24 to 27
inline constexpr int bomb_cell = 28;            ///< a faint shadow under a bomb
inline constexpr int stone = 29;
inline constexpr int enemy_death_first = 30;   ///< 30 to 33
inline constexpr int egg_pop_first = 34;       ///< 34 to 37
inline constexpr int maze_blast_first = 38;    ///< 38 to 41
inline constexpr int trail_marker_first = 42;  ///< 42, 43
inline constexpr int hit_flash = 45;
inline constexpr int floor = 46;
inline constexpr int stone_block = 47;  ///< the same stone again, brick (48) and bomb (49) likewise
inline constexpr int brick_block = 48;
inline constexpr int bomb = 49;
inline constexpr int gate = 71;
}  // namespace bomber

// "ui": 128 px pictures, 1.28 world units at scale 1; on the canvas a picture fills its rect.
namespace ui {
inline constexpr int button_blue = 0;
inline constexpr int button_green = 1;
inline constexpr int button_orange = 2;
inline constexpr int board = 3;
inline constexpr int arrow_up = 4;
inline constexpr int arrow_down = 5;
inline constexpr int arrow_left = 6;
inline constexpr int arrow_right = 7;
inline constexpr int fire = 8;
inline constexpr int bomb = 9;
inline constexpr int joystick_base = 10;
inline constexpr int joystick_knob = 11;
inline constexpr int game_tank = 12;
inline constexpr int game_bomber = 13;
inline constexpr int game_battle = 14;
inline constexpr int game_eggs = 15;
inline constexpr int game_maze = 16;
inline constexpr int level_tile = 17;
inline constexpr int level_locked = 18;
inline constexpr int star = 19;
inline constexpr int heart = 20;
inline constexpr int close = 21;
inline constexpr int home = 22;
inline constexpr int replay = 23;
inline constexpr int next = 24;
inline constexpr int play = 25;
inline constexpr int logo_kabloom = 26;
inline constexpr int logo_wheelzo = 27;
inline constexpr int dim = 28;
inline constexpr int white = 29;
inline constexpr int reward_video = 30;
inline constexpr int pause = 31;
}  // namespace ui

}  // namespace kb::art

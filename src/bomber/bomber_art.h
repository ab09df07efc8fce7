#pragma once

#include <cstdint>
#include <string_view>

#include <string>

#include "bomber/direction.h"

namespace kb::render {
class AssetRegistry;
}

/// Resource names of the bomber round's art, sounds and templates. The sheets are indexed as noted; this
/// game paints and registers them (`register_art`), and the battle and maze games reuse them.
namespace kb::bomber::art {

// Sheets named by the game rules.
inline constexpr std::string_view main_sheet = "Main_resource";      ///< 45 hit, 46 floor, 71 gate
inline constexpr std::string_view chara_sheet = "chara_item_edit";   ///< 29 invincible bomber
inline constexpr std::string_view item_sheet = "chara_item_edit_1";  ///< 0 bom_dai, 1 them_bom, 2 di_nhanh,
                                                                     ///< 3 them_mang, 17 di_xuyen
inline constexpr std::string_view icon_sheet =
    "sound_icon";  ///< 0 sound on, 1 off, 2 bigger, 3 smaller, 4 settings

/// The colour of the field's floor (0xRRGGBB): the round's clear colour behind the tiles, and the colour
/// of the cleared-floor picture, which a burnt brick shows when a bomb makes its cell solid again.
inline constexpr std::uint32_t floor_rgb = 0x2e6b38;

// "Main_resource": 32 px pictures, 1/6 world unit at scale 1 (one cell at scale 6).
namespace tiles {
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
inline constexpr int maze_blast_first = 38;    ///< 38 to 41
inline constexpr int trail_marker_first = 42;  ///< 42, 43
inline constexpr int hit_flash = 45;
inline constexpr int floor = 46;
inline constexpr int stone_block = 47;  ///< the same stone again, brick (48) and bomb (49) likewise
inline constexpr int brick_block = 48;
inline constexpr int bomb = 49;
inline constexpr int gate = 71;
}  // namespace tiles

inline constexpr int hit_sprite = tiles::hit_flash;
inline constexpr int floor_sprite = tiles::floor;
inline constexpr int gate_sprite = tiles::gate;
inline constexpr int invincible_sprite = 29;
/// Sprites of "Main_resource" this game adds for its own tiles.
inline constexpr int stone_sprite = tiles::stone_block;
inline constexpr int brick_sprite = tiles::brick_block;
inline constexpr int bomb_sprite = tiles::bomb;

// Animations of the bomber, skin 1.
inline constexpr std::string_view anim_stand = "chara_item_edit_25";
inline constexpr std::string_view anim_up = "chara_item_edit_32";
inline constexpr std::string_view anim_down = "chara_item_edit_29";
inline constexpr std::string_view anim_left = "chara_item_edit_35";
inline constexpr std::string_view anim_right = "chara_item_edit_38";
inline constexpr std::string_view anim_die = "chara_item_edit_23";
/// The walking animation of a direction.
constexpr std::string_view walk_animation(Dir d) {
    constexpr std::string_view by_dir[] = {anim_up, anim_down, anim_left, anim_right};  // in `Dir` order
    return by_dir[static_cast<int>(d)];
}

/// Flames and effects: sheet "bomber_flame", 0 middle, 1 segment, 2 tip, 3 blast effect, 4 crumbling brick,
/// 5 enemy death; each has an animation of the same name as its template's object.
inline constexpr std::string_view flame_sheet = "bomber_flame";
/// Enemies: sheet "bomber_enemy", sprite k for kind k; animations "bomber_enemy_0" to "bomber_enemy_4".
inline constexpr std::string_view enemy_sheet = "bomber_enemy";
/// On-screen controls: sheet "bomber_pad", 0 up, 1 right, 2 down, 3 left, 4 pad ring, 5 bomb button.
inline constexpr std::string_view pad_sheet = "bomber_pad";
/// Boards and buttons: sheet "ui_panel", 0 board background, 1 button.
inline constexpr std::string_view panel_sheet = "ui_panel";

inline constexpr std::string_view sound_put_bomb = "Sounds/put-bomb";
inline constexpr std::string_view sound_boom = "Sounds/boom";

/// The animation names of a figure sheet (standing 0-1, up 2-4, down 5-7, left 8-10, right 11-13, dying
/// 14-17, then two frames for each enemy kind from 18); null names are skipped.
struct FigureNames {
    const char* stand;
    const char* up;
    const char* down;
    const char* left;
    const char* right;
    const char* dying;
    const char* enemies[5];
};
/// Registers the animations of the figure sheet `sheet`.
void add_figure_set(render::AssetRegistry& registry, const std::string& sheet, const FigureNames& names);

/// Registers the bomber games' sheets, animations and copies with the asset registry (again is harmless).
void register_art();

// Draw order among objects at the same depth (larger drawn later).
inline constexpr int order_tile = 0;
inline constexpr int order_bomb = 3;
inline constexpr int order_enemy = 5;
inline constexpr int order_flame = 8;
inline constexpr int order_bomber = 10;

}  // namespace kb::bomber::art

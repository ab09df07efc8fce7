#pragma once

#include <string_view>

/// The sheets the menus and every game's screen share, with their picture numbers.
namespace kb::session::art {

inline constexpr std::string_view ui_sheet = "ui";
/// Round icon buttons: 0 sound on, 1 sound off, 2 pad larger, 3 pad smaller, 4 pause/settings.
inline constexpr std::string_view icon_sheet = "sound_icon";
inline constexpr std::string_view field_backdrop_sheet = "background_game";
inline constexpr std::string_view screen_backdrop_sheet = "background_all";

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
/// A bright frame with a clear middle, drawn in nine slices over the button keys would press.
inline constexpr int focus = 32;
}  // namespace ui

/// Registers the shared sheets and the sounds several games play with the asset registry (again is
/// harmless).
void register_art();

}  // namespace kb::session::art

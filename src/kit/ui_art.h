#pragma once

/// The sheets the kit draws, which the menus and every game's screen share, with their picture numbers.
namespace kb::kit::ui_art {

/// "ui": 128 px pictures, 1.28 world units at scale 1; on the canvas a picture fills its rect.
inline constexpr const char* kSheet = "ui";
/// Round icon buttons: 0 sound on, 1 sound off, 2 pad larger, 3 pad smaller, 4 pause/settings.
inline constexpr const char* kIconSheet = "sound_icon";
/// The field background under a game's play field.
inline constexpr const char* kFieldBackdropSheet = "background_game";
/// The screen backdrop picture.
inline constexpr const char* kBackdropSheet = "background_all";

// Pictures of "ui" (12 to 16 are spare).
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

/// Registers the sheets above with the asset registry (again is harmless).
void register_art();

}  // namespace kb::kit::ui_art

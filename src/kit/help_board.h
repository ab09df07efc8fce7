#pragma once

#include <string>

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::kit {

/// Gives a game's pause board a "?" button ("btn_help", in its top right corner as far as the screen
/// shows it) that opens a controls board over it: "Controls", `text` (the game's keys, pad and gamepad
/// buttons and how a round is won; the keys every game shares are added under it) and "OK" to close it
/// (Escape and gamepad B close it too). F1 and gamepad Back open it as well, from play through the control
/// `pause_control` that opens the pause board, and close it again. Returns the controls board (hidden), or
/// null when `pause_panel` has no rect.
GameObject* add_help(Engine& engine, GameObject& pause_panel, const char* pause_control, std::string text);
/// Places the "?" button and the controls board (`help_board`, as `add_help` returned it) again for the
/// screen's size now; call once the pause panel has its new place.
void place_help(Engine& engine, GameObject& pause_panel, GameObject& help_board);

}  // namespace kb::kit

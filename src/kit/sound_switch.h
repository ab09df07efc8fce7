#pragma once

#include <string_view>

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::kit {

/// The sound button of a game screen: picture 0 of its sheet while the sound plays, picture 1 while it is
/// muted. Where the on/off state is stored is the game's choice; these show it.
/// Sets the button's picture (a missing button or picture is skipped).
void show_sound_icon(GameObject* button, std::string_view sheet, bool on);
/// Shows the state on the button and pauses the audio while muted.
void apply_sound(Engine& engine, GameObject* button, std::string_view sheet, bool on);

}  // namespace kb::kit

#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/services/device_settings.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::kit {

struct BoardStyle;

/// The device's own settings on a game's settings board, beside the game's mute button (which keeps its
/// meaning): the master volume of music and effects ("Volume 100%"; each press one step down, and from
/// 0 % back to 100 %) and the touch controls ("touch controls: auto"; each press the next of auto, on,
/// off). Each press stores the device's settings file, never a preference.

/// The label of the volume button for `percent`.
std::string volume_text(int percent);
/// The label of the touch-controls button for `mode`.
std::string touch_controls_text(TouchControls mode);
/// The mode after `mode` in the button's round (auto, on, off).
TouchControls next_touch_controls(TouchControls mode);
/// The volume after `percent` in the button's round (down a step; 0 % goes back to 100 %).
int next_volume(int percent);

/// The names of the two buttons below.
inline constexpr const char* kVolumeButton = "go_volume";
inline constexpr const char* kTouchControlsButton = "go_touch_controls";

/// Adds the volume button "go_volume" to `panel` in `style`, `size` at the anchored `position`, with a
/// font no larger than `font` and small enough for the labels to fit; null when the style makes no
/// button.
GameObject* add_volume_button(Engine& engine, GameObject& panel, const BoardStyle& style, Vec2 position,
                              Vec2 size, int font);
/// The same for the touch-controls button "go_touch_controls".
GameObject* add_touch_controls_button(Engine& engine, GameObject& panel, const BoardStyle& style,
                                      Vec2 position, Vec2 size, int font);
/// Places the button `name` (one of the two above) of `panel` again, as its adder placed it.
void place_device_button(GameObject& panel, const char* name, Vec2 position, Vec2 size, int font);

}  // namespace kb::kit

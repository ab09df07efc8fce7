/*
 * Adds buttons to a settings board that show a device setting and step it on each press. Both
 * kinds go through add_setting_button, which builds the button with add_to_board and wires a click
 * that changes the settings and rewrites the label from them. The next value is worked out from
 * the stored one, so a button keeps no value of its own.
 */
#include "kit/device_rows.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "kit/board.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/services/services.h"

namespace kb::kit {

namespace {

// The longest label, "touch controls: auto", is about this many font sizes wide in the interface font.
constexpr float kLongestLabelEms = 11.5f;

/// `font`, or smaller where the longest label would not fit a button `size` wide.
int fitted_font(Vec2 size, int font) {
    // A button 230 wide allows 20, so a font of 24 becomes 20; at 300 wide the limit is 26 and 24
    // stays. Rounding down keeps the label from outgrowing the button.
    return std::min(font, static_cast<int>(std::floor(size.x / kLongestLabelEms)));
}

DeviceSettings* device_of(const Engine& engine) {
    const Services* services = engine.services();
    return services ? services->device : nullptr;
}

}  // namespace

std::string volume_text(int percent) {
    return "Volume " + std::to_string(percent) + "%";
}

std::string touch_controls_text(TouchControls mode) {
    return "touch controls: " + std::string(DeviceSettings::touch_controls_name(mode));
}

TouchControls next_touch_controls(TouchControls mode) {
    switch (mode) {
        case TouchControls::automatic:
            return TouchControls::on;
        case TouchControls::on:
            return TouchControls::off;
        case TouchControls::off:
            break;
    }
    // Reached from off, which closes the round.
    return TouchControls::automatic;
}

int next_volume(int percent) {
    // The floor at 0 matters when less than a full step is left: the volume stops at 0 first, and
    // the next press returns it to 100.
    return percent <= 0 ? 100 : std::max(0, percent - DeviceSettings::kVolumeStep);
}

namespace {

/// A board button that runs `change` on the device's settings when pressed and then shows `text` of them.
GameObject* add_setting_button(Engine& engine, GameObject& panel, const BoardStyle& style, const char* name,
                               Vec2 position, Vec2 size, int font,
                               const std::function<void(Engine&, DeviceSettings&)>& change,
                               const std::function<std::string(const DeviceSettings*)>& text) {
    // The handler is left empty because the click must refer to the button, which does not exist
    // yet.
    BuiltBoard built = add_to_board(engine, panel, style, {}, size, fitted_font(size, font),
                                    {{name, text(device_of(engine)), position, {}}});
    GameObject* button = built.buttons[0];
    if (button == nullptr || button->button() == nullptr)
        return button;
    Engine* e = &engine;
    // The click keeps a plain pointer to the engine, so the engine must outlive the button.
    Ref<GameObject> self(button);
    button->button()->on_click = [e, self, change, text] {
        // The settings are looked up on each press rather than captured; without them the press
        // changes nothing and the label keeps its default.
        DeviceSettings* d = device_of(*e);
        if (d == nullptr)
            return;
        change(*e, *d);
        set_text(self, text(d));
    };
    return button;
}

}  // namespace

void place_device_button(GameObject& panel, const char* name, Vec2 position, Vec2 size, int font) {
    // Only the name, place, size and font are used here, so the empty text and handler do not
    // overwrite the button's own.
    place_on_board(panel, {}, size, fitted_font(size, font), {{name, "", position, {}}});
}

GameObject* add_volume_button(Engine& engine, GameObject& panel, const BoardStyle& style, Vec2 position,
                              Vec2 size, int font) {
    return add_setting_button(
        engine, panel, style, kVolumeButton, position, size, font,
        [](Engine& e, DeviceSettings& d) {
            d.set_volume_percent(next_volume(d.volume_percent()));
            // The level is read back after the change, so what plays matches what was stored.
            e.audio().set_volume(d.volume());
        },
        [](const DeviceSettings* d) { return volume_text(d ? d->volume_percent() : 100); });
}

GameObject* add_touch_controls_button(Engine& engine, GameObject& panel, const BoardStyle& style,
                                      Vec2 position, Vec2 size, int font) {
    return add_setting_button(
        engine, panel, style, kTouchControlsButton, position, size, font,
        [](Engine&, DeviceSettings& d) { d.set_touch_controls(next_touch_controls(d.touch_controls())); },
        [](const DeviceSettings* d) {
            return touch_controls_text(d ? d->touch_controls() : TouchControls::automatic);
        });
}

}  // namespace kb::kit

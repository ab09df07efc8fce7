/*
 * Puts the sound state on a button and into the audio.
 */
#include "kit/sound_switch.h"

#include <string>

#include "platform/core/engine.h"

namespace kb::kit {

void show_sound_icon(GameObject* button, std::string_view sheet, bool on) {
    if (button == nullptr || button->sprite() == nullptr)
        return;
    button->sprite()->sheet = std::string(sheet);
    button->sprite()->index = on ? 0 : 1;
}

void apply_sound(Engine& engine, GameObject* button, std::string_view sheet, bool on) {
    show_sound_icon(button, sheet, on);
    // Runs even when the button is missing, because only the icon step returns early.
    engine.audio().set_paused(!on);
}

}  // namespace kb::kit

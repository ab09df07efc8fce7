/*
 * Enlarges a label from font size 60 to 120 in fifteen steps of 4, after a short delay.
 */
#include "session/screen/a_up_to_1000_levels.h"

#include <nlohmann/json.hpp>

#include "platform/core/state_fields.h"

namespace kb::screen {

void a_up_to_1000_levels::start() {
    max_font = 120;
    font_size = 60;
}

void a_up_to_1000_levels::update() {
    if (font_size >= max_font)
        return;
    time += delta_time();
    if (time <= 0.2f)
        return;
    // The size advances even while the label is missing, so a late label joins at the current
    // size.
    font_size += 4;
    if (GameObject* o = up_to_txt.get(); o && o->text())
        o->text()->font_size = font_size;
}

void a_up_to_1000_levels::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, time, max_font, font_size);
}

}  // namespace kb::screen

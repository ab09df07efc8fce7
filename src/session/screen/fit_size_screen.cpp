/*
 * Places a panel by screen height in units of 1/160 inch, once at start. A height of 1280 pixels
 * at 320 dpi gives h = 640 and b = 50, so the panel's y is 50 - 320 = -270.
 */
#include "session/screen/fit_size_screen.h"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"

namespace kb::screen {

void Fit_Size_Screen::start() {
    const Screen& s = engine().screen();
    const float h = static_cast<float>(s.height) * 160.0f / s.dpi;
    const float b = h < 400.0f ? 32.0f : (h < 720.0f ? 50.0f : 90.0f);
    // Stored before the panel is checked, so the log and the written state hold the position even
    // without a panel.
    new_pos = {0.0f, b - h / 2.0f, 0.0f};
    engine().log().write("yy =========== " + format_short(new_pos.y) + " ad_hei = " + format_short(b) +
                         " hei = " + format_short(h));
    engine().log().write("height = " + format_short(h) + " Screeen.dpi = " + format_short(s.dpi) +
                         " Screen.hei =  " + std::to_string(s.height));
    GameObject* panel = ParentPanel.get();
    if (!panel || !panel->ui()) {
        engine().log().write("Fit_Size_Screen: no canvas panel to move");
        return;
    }
    panel->ui()->anchored_position = {0.0f, b - h / 2.0f};
}

void Fit_Size_Screen::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, new_pos);
}

}  // namespace kb::screen

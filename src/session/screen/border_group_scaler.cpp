/*
 * Sizes its own object from the screen height alone, once at start: 800 pixels give a scale of 25,
 * and 1600 give 50.
 */
#include "session/screen/border_group_scaler.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/numeric.h"

namespace kb::screen {

void borderGroup_Scaler::start() {
    const int h = engine().screen().height;
    const float ratio = static_cast<float>(h) / 800.0f;
    engine().log().write("height =  " + std::to_string(h) + " , ty le = " + format_short(ratio));
    game_object().local_scale = {25.0f * ratio, 25.0f * ratio, 0.0f};
}

}  // namespace kb::screen

/*
 * Works out where a landscape screen sits on a surface of any shape: one function picks the
 * screen's size, the other scales and centres it. Both raise sides below 1 to 1, so no ratio
 * divides by zero.
 */
#include "platform/core/viewport.h"

#include <algorithm>
#include <cmath>

namespace kb {

Viewport::Size Viewport::landscape_screen(int width, int height) {
    const int w = std::max(1, width), h = std::max(1, height);
    // A 600 by 800 surface gives 600 / 1.333 = 450, hence a 600 by 450 screen.
    const int tallest = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) / kMinAspect)));
    return {w, std::min(h, tallest)};
}

Viewport Viewport::fit(int screen_width, int screen_height, int surface_width, int surface_height) {
    Viewport v;
    v.screen_width = std::max(1, screen_width);
    v.screen_height = std::max(1, screen_height);
    v.surface_width = std::max(1, surface_width);
    v.surface_height = std::max(1, surface_height);
    const float sx = static_cast<float>(v.surface_width) / static_cast<float>(v.screen_width);
    const float sy = static_cast<float>(v.surface_height) / static_cast<float>(v.screen_height);
    // The smaller ratio keeps both sides inside the surface; the other axis gets the bars.
    v.scale = std::min(sx, sy);
    // Whole pixels for the offset, so a screen at scale 1 lands on the surface's pixel grid.
    v.x = std::floor((static_cast<float>(v.surface_width) - static_cast<float>(v.screen_width) * v.scale) /
                     2.0f);
    v.y = std::floor((static_cast<float>(v.surface_height) - static_cast<float>(v.screen_height) * v.scale) /
                     2.0f);
    return v;
}

}  // namespace kb

/*
 * Maps pixels to world points and back; each method undoes the other's steps in reverse order.
 */
#include "platform/core/camera.h"

namespace kb {

Vec2 Camera::screen_to_world(Vec2 pixel, const Screen& s) const {
    float upp = units_per_pixel(s);
    // y is subtracted the other way round, since pixels count downwards: height 1000 and
    // half_height 5 put pixel row 0 at +5.
    Vec2 offset{(pixel.x - static_cast<float>(s.width) / 2.0f) * upp,
                (static_cast<float>(s.height) / 2.0f - pixel.y) * upp};
    return position.xy() + rotate_degrees(offset, rotation);
}

Vec2 Camera::world_to_screen(Vec2 world, const Screen& s) const {
    float upp = units_per_pixel(s);
    Vec2 offset = rotate_degrees(world - position.xy(), -rotation);
    return {static_cast<float>(s.width) / 2.0f + offset.x / upp,
            static_cast<float>(s.height) / 2.0f - offset.y / upp};
}

}  // namespace kb

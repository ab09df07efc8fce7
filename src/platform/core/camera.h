#pragma once

#include "platform/core/math.h"
#include "platform/core/time.h"

namespace kb {

/// The orthographic scene camera. Scene loads reset it to the defaults below.
struct Camera {
    /// Half the visible height in world units.
    float half_height = 5.0f;
    /// Centre of the view in world units (z is kept for scenes that set it; it does not affect drawing).
    Vec3 position{0.0f, 0.0f, -10.0f};
    /// Rotation about the view axis in degrees, counter-clockwise.
    float rotation = 0.0f;
    /// Clear colour behind the world.
    Color background{0.08f, 0.09f, 0.12f, 1.0f};

    /// World units per screen pixel for the given screen.
    float units_per_pixel(const Screen& s) const { return 2.0f * half_height / static_cast<float>(s.height); }
    /// Half the visible width in world units.
    float half_width(const Screen& s) const {
        return half_height * static_cast<float>(s.width) / static_cast<float>(s.height);
    }
    /// Screen pixels (origin top left, y down) to world coordinates.
    Vec2 screen_to_world(Vec2 pixel, const Screen& s) const;
    /// World coordinates to screen pixels (origin top left, y down).
    Vec2 world_to_screen(Vec2 world, const Screen& s) const;
};

}  // namespace kb

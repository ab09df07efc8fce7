#pragma once

namespace kb::kit {

/// The pad-size buttons: each press grows or shrinks the direction pad's size (in pixels) by `step`,
/// while the size is still below `largest` or above `smallest`. Each game sets its own limits.
struct PadSize {
    float smallest = 0.0f;
    float largest = 0.0f;
    float step = 0.0f;

    /// One step larger while below `largest`; true when the size changed.
    bool grow(float& size) const;
    /// One step smaller while above `smallest`; true when the size changed.
    bool shrink(float& size) const;
    /// `size` kept between `smallest` and `largest` (a size stored on another screen may lie outside them);
    /// `smallest` for a size that is not a number.
    float kept(float size) const;
};

}  // namespace kb::kit

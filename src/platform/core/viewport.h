#pragma once

#include "platform/core/math.h"

namespace kb {

/// Where the game's screen sits on the surface it is drawn on (a window of any shape, or a screenshot of
/// it). The games are laid out for landscape: a window taller than `kMinAspect` allows still gets a
/// landscape screen, drawn in a band across its middle with black bars above and below (letterboxing),
/// and pointer positions on the window are mapped through the same placement.
struct Viewport {
    /// Narrowest screen shape the layouts are made for: width / height of 4:3.
    static constexpr float kMinAspect = 4.0f / 3.0f;

    int surface_width = 960;  ///< the whole drawing surface in pixels
    int surface_height = 540;
    float x = 0.0f;  ///< top left of the screen on the surface, in surface pixels
    float y = 0.0f;
    float scale = 1.0f;      ///< surface pixels per screen pixel
    int screen_width = 960;  ///< the screen the game lays itself out for, in pixels
    int screen_height = 540;

    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };

    /// The screen size to lay a new scene out for on a surface of `width` by `height` pixels: the whole
    /// surface when it is at least as wide as `kMinAspect`, else its full width and a height that gives
    /// that shape. Sides below 1 count as 1.
    static Size landscape_screen(int width, int height);

    /// The screen of `screen_width` by `screen_height` pixels scaled uniformly to the largest size that
    /// fits the surface and centred on it. A screen made by `landscape_screen` for the same surface fits
    /// at scale 1.
    static Viewport fit(int screen_width, int screen_height, int surface_width, int surface_height);

    /// A point on the surface (pixels, origin top left, y down) in screen pixels; points in the bars
    /// fall outside 0..width, 0..height.
    Vec2 to_screen(Vec2 surface_point) const {
        return {(surface_point.x - x) / scale, (surface_point.y - y) / scale};
    }
    /// A point of the screen on the surface.
    Vec2 to_surface(Vec2 screen_point) const {
        return {x + screen_point.x * scale, y + screen_point.y * scale};
    }
    /// True when the screen covers the whole surface (no bars, no scaling).
    bool fills_surface() const {
        return x == 0.0f && y == 0.0f && scale == 1.0f && screen_width == surface_width &&
               screen_height == surface_height;
    }
};

}  // namespace kb

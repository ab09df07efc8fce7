#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"

namespace kb {

/// A picture from a sprite sheet, drawn at its object's transform (or filling its UI rect).
struct SpriteRenderer {
    std::string sheet;  ///< resource name of the sheet, as a game registered it
    int index = 0;      ///< picture within the sheet
    Color color;        ///< multiplied with the picture; alpha 0 is invisible
    bool enabled = true;
    bool flip_x = false;
    bool flip_y = false;
    /// Drawn size in world units (UI: ignored, the rect is filled); 0 means the sheet's natural size.
    Vec2 size;
    /// Ties in depth are broken by this order, larger drawn later (on top).
    int order = 0;
    /// Canvas only, for frames: above 0 the picture is drawn in nine slices. `slice` is the border's share
    /// of the picture's side (up to 0.5), drawn `slice_pixels` thick (times the canvas scale) whatever the
    /// rect's size: corners unscaled, edges stretched along their side, the middle stretched both ways.
    float slice = 0.0f;
    float slice_pixels = 0.0f;
};

/// An animation chosen by the resource name a game registered; the front end picks the frame from
/// `time` and the animation's own frame rate.
struct Animator {
    std::string animation;
    float time = 0.0f;  ///< scaled seconds into the animation, advanced by the engine
    float speed = 1.0f;
    bool playing = true;

    /// Switches to another animation from its start; the same name again keeps playing.
    void play(const std::string& name) {
        if (name != animation) {
            animation = name;
            time = 0.0f;
        }
        playing = true;
    }
};

/// A polyline drawn in world space.
struct LineRenderer {
    std::vector<Vec2> points;
    float width = 0.1f;
    Color color;
    bool enabled = true;
};

}  // namespace kb

#pragma once

#include <vector>

#include "platform/core/camera.h"
#include "platform/core/math.h"

namespace kb {
class Engine;
}

namespace kb::kit {

/// A rectangle of screen pixels: its top left corner and its size, y downward.
struct PixelRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    /// True when the two share more than a sliver (`slack` pixels) in both directions: touching edges do
    /// not meet.
    bool meets(const PixelRect& o, float slack = 0.5f) const {
        return x + w > o.x + slack && o.x + o.w > x + slack && y + h > o.y + slack && o.y + o.h > y + slack;
    }
};

/// A field's outer edges in world units (the outer sides of its border cells).
struct FieldBounds {
    Vec2 low;
    Vec2 high;
};

/// The screen rects of the controls now shown on the screen: canvas elements that draw a picture or a
/// text, seen in the hierarchy, outside the board layer (boards and their backdrops cover the field on
/// purpose) and smaller than the screen. Invisible touch areas are not controls here.
std::vector<PixelRect> control_rects(const Engine& engine);

/// The field's rect on the screen through `camera`.
PixelRect field_rect(const Engine& engine, const Camera& camera, const FieldBounds& field);

/// Sets the engine's camera so the field shows whole on the screen in the room `controls` leave: as
/// large as `rule` shows it at most (its half height is the smallest taken), placed as near as it fits to
/// where `rule` places it. When the field fits nowhere at a quarter of that size or more, the camera
/// becomes `rule` and false is returned.
bool fit_field(Engine& engine, const Camera& rule, const FieldBounds& field,
               const std::vector<PixelRect>& controls);
/// The same around the controls shown now (`control_rects`).
bool fit_field(Engine& engine, const Camera& rule, const FieldBounds& field);

}  // namespace kb::kit

#pragma once

#include "platform/core/math.h"

namespace kb {

enum class ColliderShape { box, circle };

/// A contact shape in the object's local units, scaled by its world scale. Boxes stay axis-aligned; a
/// rotation of 90 or 270 degrees swaps their sides.
struct Collider {
    ColliderShape shape = ColliderShape::box;
    Vec2 size{1.0f, 1.0f};  ///< box width and height
    float radius = 0.5f;    ///< circle radius
    Vec2 offset;            ///< centre relative to the object's position
    bool enabled = true;
};

enum class BodyType { static_body, kinematic, dynamic };

/// A physics body. Objects with a collider and no body count as static. At least one side of a contact
/// must be kinematic or dynamic. Dynamic bodies move by their velocity and fall by gravity times
/// `gravity_scale`; kinematic ones move by their velocity only.
struct Body {
    BodyType type = BodyType::kinematic;
    Vec2 velocity;  ///< world units per second
    float gravity_scale = 0.0f;
};

}  // namespace kb

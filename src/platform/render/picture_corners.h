#pragma once

#include <array>
#include <optional>

#include "platform/core/math.h"

namespace kb {
class GameObject;
}

namespace kb::render {

/// The corners in world units of a world object's picture as it is drawn, top left, top right, bottom
/// right, bottom left: its sprite's size (or `natural_size` when the sprite gives none) times the object's
/// scale, turned by its rotation about its position.
std::array<Vec2, 4> picture_corners(const GameObject& object, Vec2 natural_size);

/// The natural size in world units of the picture the object's sprite shows: of its animation's sheet when
/// it plays one, else of its own sheet, under the name the engine draws that sheet as. Nothing for a sheet
/// or animation that is not registered.
std::optional<Vec2> natural_picture_size(const GameObject& object);

}  // namespace kb::render

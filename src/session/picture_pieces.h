#pragma once

#include "kit/ui_pictures.h"
#include "platform/render/art_canvas.h"

/// Pieces of pictures that the games share: a tank, a figure, an egg (and the kit's star, bomb and round
/// button). Each game's icon shows its figure at a larger size.
/// Every piece paints into the current cell of the canvas, in cell units (0 to 1 across, y downward).
namespace kb::session::paint {

using render::ArtCanvas;
using render::Rgba;
using render::Sdf;

/// A tank seen from above, facing up; `stars` 0 to 3 mark the hull.
void tank(ArtCanvas& c, Rgba body, int stars, bool heavy);
/// The brick pattern, `rows` courses high.
void bricks(ArtCanvas& c, int rows, Rgba brick, Rgba mortar);
using kit::paint::bomb;
using kit::paint::round_button;
using kit::paint::star_shape;
/// An egg (or ball) of colour index 0 to 7.
void egg(ArtCanvas& c, int colour, float cx, float cy, float r);
/// The colours of the eight egg colours.
Rgba egg_colour(int colour);
/// A figure of skin 1 walking: direction 0 up, 1 down, 2 left, 3 right; `phase` 0 to 2 moves the feet.
void hero(ArtCanvas& c, int direction, int phase, Rgba suit);
/// The ink of the figures' outlines and pupils.
Rgba figure_ink();
/// How far a walking figure's feet stand apart in phase 0 to 2.
float step_offset(int phase);
/// A figure's two eyes looking in `direction` (none from behind); `crossed` draws them as crosses.
void eyes(ArtCanvas& c, int direction, float cx, float cy, float spread, float r, bool crossed, Rgba colour);

}  // namespace kb::session::paint

#pragma once

#include "platform/render/art_canvas.h"

/// The painters of the art generator: each paints one picture of its sheet into the current cell of the
/// canvas, in cell units (0 to 1 across, y downward). Shared pieces (a tank, a figure, an egg) are
/// painters too, so the menus reuse the game pictures at a larger size.
namespace kb::render::paint {

void tank_picture(ArtCanvas& c, int index);
void tank_element_picture(ArtCanvas& c, int index);
void icon_picture(ArtCanvas& c, int index);
void bomber_tile_picture(ArtCanvas& c, int index);
void bomber_item_picture(ArtCanvas& c, int index);
void hero_picture(ArtCanvas& c, int index);
void robot_picture(ArtCanvas& c, int index);
void crawler_picture(ArtCanvas& c, int index);
void zombie_picture(ArtCanvas& c, int index);
void egg_picture(ArtCanvas& c, int index);
void ball_picture(ArtCanvas& c, int index);
void egg_texture_picture(ArtCanvas& c, int index);
void block_picture(ArtCanvas& c, int index);
void fruit_picture(ArtCanvas& c, int index);
void ui_picture(ArtCanvas& c, int index);
void field_backdrop(ArtCanvas& c);
void screen_backdrop(ArtCanvas& c);

// Shared pieces -----------------------------------------------------------------------------------------
/// A tank seen from above, facing up; `stars` 0 to 3 mark the hull.
void tank(ArtCanvas& c, Rgba body, int stars, bool heavy);
/// The brick pattern, `rows` courses high.
void bricks(ArtCanvas& c, int rows, Rgba brick, Rgba mortar);
/// A five-pointed star.
Sdf star_shape(float cx, float cy, float r_outer, float r_inner);
/// The bomb: a dark sphere with a fuse; `spark` scales the spark at its tip.
void bomb(ArtCanvas& c, float cx, float cy, float r, float spark);
/// An egg (or ball) of colour index 0 to 7.
void egg(ArtCanvas& c, int colour, float cx, float cy, float r);
/// The colours of the eight egg colours.
Rgba egg_colour(int colour);
/// A round button backdrop for icons.
void round_button(ArtCanvas& c, Rgba face);
/// A figure of skin 1 walking: direction 0 up, 1 down, 2 left, 3 right; `phase` 0 to 2 moves the feet.
void hero(ArtCanvas& c, int direction, int phase, Rgba suit);

}  // namespace kb::render::paint

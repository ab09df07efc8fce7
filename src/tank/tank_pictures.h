#pragma once

#include "platform/render/art_canvas.h"

/// The painters of the tank game's sheets: each paints picture `index` into the current cell.
namespace kb::tank::paint {

/// "tank_sprite_1": tanks, tiles, the eagle, explosions and side-panel icons.
void tank_picture(render::ArtCanvas& c, int index);
/// "tank_sprite_element": the power-ups and the boat.
void tank_element_picture(render::ArtCanvas& c, int index);
/// "tank_icon": the game's icon on the game select (one picture).
void game_icon(render::ArtCanvas& c, int index);

}  // namespace kb::tank::paint

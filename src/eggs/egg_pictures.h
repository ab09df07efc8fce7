#pragma once

#include "platform/render/art_canvas.h"

/// The painters of the egg shooter's sheets: each paints picture `index` into the current cell.
namespace kb::eggs::paint {

/// "eggs_resource": speckled eggs in eight colours.
void egg_picture(render::ArtCanvas& c, int index);
/// "balls_resource": glossy balls in eight colours, each with a mark of its own.
void ball_picture(render::ArtCanvas& c, int index);
/// "eggs_resource_symbols", "balls_resource_symbols": the same eggs and balls, each with the bold symbol
/// of its colour (white edged in near-black, legible on every colour at the size an egg is drawn).
void egg_symbol_picture(render::ArtCanvas& c, int index);
void ball_symbol_picture(render::ArtCanvas& c, int index);
/// "egg_pop": the four frames of a popping egg, drawn over the egg's cell and past it: a bright flash the
/// egg's size, then shell pieces and a ring flying out and fading.
void egg_pop_picture(render::ArtCanvas& c, int index);
/// "change_texture": the picture-toggle icons (eggs, balls).
void egg_texture_picture(render::ArtCanvas& c, int index);
/// "eggs_icon": the egg games' icon (one picture).
void game_icon(render::ArtCanvas& c, int index);

}  // namespace kb::eggs::paint

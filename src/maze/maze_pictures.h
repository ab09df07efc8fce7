#pragma once

#include "platform/render/art_canvas.h"

/// The painters of the maze modes' own sheets: each paints picture `index` into the current cell.
namespace kb::maze::paint {

/// "block_stone": 0 to 7 stone blocks, except 6, the new mode's trail wall (a hedge).
void block_picture(render::ArtCanvas& c, int index);
/// "block_fruit": 20 fruit bricks.
void fruit_picture(render::ArtCanvas& c, int index);
/// "crawlix": the bug-like figure set (skin 2).
void crawler_picture(render::ArtCanvas& c, int index);
/// "zombies": the bug-like set's zombie enemies.
void zombie_picture(render::ArtCanvas& c, int index);
/// "maze_icon": the maze modes' icon (one picture).
void game_icon(render::ArtCanvas& c, int index);

}  // namespace kb::maze::paint

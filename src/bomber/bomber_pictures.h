#pragma once

#include "platform/render/art_canvas.h"

/// The painters of the bomber games' sheets: each paints picture `index` into the current cell.
namespace kb::bomber::paint {

/// "Main_resource": bricks, stones, floor, gate, bombs, flames, crumble and death frames.
void bomber_tile_picture(render::ArtCanvas& c, int index);
/// "chara_item_edit_1": the power-ups lying on the floor.
void bomber_item_picture(render::ArtCanvas& c, int index);
/// "block_stone": maze stone blocks.
void block_picture(render::ArtCanvas& c, int index);
/// "block_fruit": maze fruit bricks.
void fruit_picture(render::ArtCanvas& c, int index);
/// "chara_item_edit": figures and enemies drawn as round creatures (skin 1).
void hero_picture(render::ArtCanvas& c, int index);
/// "MainGame": the boxy figure set (skin 0).
void robot_picture(render::ArtCanvas& c, int index);
/// "crawlix": the bug-like figure set (skin 2).
void crawler_picture(render::ArtCanvas& c, int index);
/// "zombies": the bug-like set's zombie enemies.
void zombie_picture(render::ArtCanvas& c, int index);

}  // namespace kb::bomber::paint

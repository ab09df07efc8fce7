#pragma once

#include "platform/render/art_canvas.h"

/// The painters of the bomber games' sheets: each paints picture `index` into the current cell.
namespace kb::bomber::paint {

/// "Main_resource": bricks, stones, floor, gate, bombs, flames, crumble and death frames.
void bomber_tile_picture(render::ArtCanvas& c, int index);
/// "chara_item_edit_1": the power-ups lying on the floor.
void bomber_item_picture(render::ArtCanvas& c, int index);
/// "chara_item_edit": figures and enemies drawn as round creatures (skin 1).
void hero_picture(render::ArtCanvas& c, int index);
/// "MainGame": the boxy figure set (skin 0).
void robot_picture(render::ArtCanvas& c, int index);
/// "bomber_icon": the single-player bomber's icon on the game select (one picture).
void game_icon(render::ArtCanvas& c, int index);
/// "battle_icon": the two-player battle's icon on the game select (one picture).
void battle_icon(render::ArtCanvas& c, int index);

/// How a picture of a figure sheet stands (every figure sheet shares one layout: standing 0-1, walking up
/// 2-4, down 5-7, left 8-10, right 11-13, dying 14-17, then two frames for each enemy kind).
struct Pose {
    int direction = 1;  ///< 0 up, 1 down, 2 left, 3 right
    int phase = 1;      ///< 0 to 2, feet apart and together
    int dying = -1;     ///< 0 to 3 while dying
};
/// The pose of picture `index` of a figure sheet.
Pose pose_of(int index);
/// Sets the canvas up for dying frame `f` (0 to 3): the figure shrinks and tips over; draw it after.
void dying_frame(render::ArtCanvas& c, int f);

}  // namespace kb::bomber::paint

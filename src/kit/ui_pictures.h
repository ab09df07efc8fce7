#pragma once

#include "platform/render/art_canvas.h"

/// The painters of the kit's sheets (each paints picture `index` into the current cell) and the picture
/// pieces they share with the games' own pictures, in cell units (0 to 1 across, y downward).
namespace kb::kit::paint {

/// A five-pointed star.
render::Sdf star_shape(float cx, float cy, float r_outer, float r_inner);
/// A round button backdrop for icons.
void round_button(render::ArtCanvas& c, render::Rgba face);
/// The bomb: a dark sphere with a fuse; `spark` scales the spark at its tip.
void bomb(render::ArtCanvas& c, float cx, float cy, float r, float spark);

/// "ui": buttons, boards, direction pad, fire and bomb buttons, menu pictures.
void ui_picture(render::ArtCanvas& c, int index);
/// "sound_icon": round icon buttons: sound on/off, pad larger/smaller, pause/settings.
void icon_picture(render::ArtCanvas& c, int index);
/// "background_game": the field background (one picture).
void field_backdrop(render::ArtCanvas& c, int index);
/// "background_all": the screen background (one picture).
void screen_backdrop(render::ArtCanvas& c, int index);

}  // namespace kb::kit::paint

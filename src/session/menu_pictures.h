#pragma once

#include "platform/render/art_canvas.h"

/// The painters of the menus' and the shared screens' sheets: each paints picture `index` into the
/// current cell.
namespace kb::session::paint {

/// "ui": buttons, boards, direction pad, fire and bomb buttons, menu pictures.
void ui_picture(render::ArtCanvas& c, int index);
/// "sound_icon": round icon buttons: sound on/off, pad larger/smaller, pause/settings.
void icon_picture(render::ArtCanvas& c, int index);
/// "background_game": the field background (one picture).
void field_backdrop(render::ArtCanvas& c, int index);
/// "background_all": the screen background (one picture).
void screen_backdrop(render::ArtCanvas& c, int index);

}  // namespace kb::session::paint

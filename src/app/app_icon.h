#pragma once

#include <string>

#include "platform/render/art_canvas.h"

namespace kb::app {

/// The program's icon at `size` by `size` pixels: the bomber's bomb on a rounded tile, with a clear
/// background around the tile.
render::ArtCanvas paint_app_icon(int size);

/// Paints the icon at `size` pixels and writes it as a PNG with alpha; false when the file cannot be written.
bool save_app_icon(int size, const std::string& path);

}  // namespace kb::app

#pragma once

#include <string_view>

#include "platform/render/art_canvas.h"
#include "platform/render/asset_registry.h"

namespace kb::render {

/// The pixels of a registered sheet, every picture painted by the sheet's painter, in rows of `columns`
/// cells. Painted on first use and kept for the life of the program; null for a sheet not registered.
const ArtCanvas* sheet_pixels(std::string_view sheet);

/// How many painted pixels stand for one nominal pixel of the sheet's cells.
int art_resolution(const SheetInfo& sheet);

/// Paints the sheet now (used by `sheet_pixels`; also by tests that want a fresh copy).
ArtCanvas paint_sheet(const SheetInfo& sheet);
/// Paints picture `index` of the sheet alone, on a canvas of one cell (at `art_resolution`): the same
/// pixels as that cell of `paint_sheet`, without painting the rest. A copy sheet paints the picture of
/// the sheet it copies. An empty cell for an index outside the sheet.
ArtCanvas paint_picture(const SheetInfo& sheet, int index);

}  // namespace kb::render

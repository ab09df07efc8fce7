/*
 * Turns registered sheet descriptions into pixels, either a whole sheet or one picture.
 * `sheet_pixels` is the cached way in: it looks the sheet up, has `paint_sheet` fill a canvas and
 * keeps the result. A copy sheet calls back into `sheet_pixels` for its source, so the source is
 * painted and cached first, then its cells are copied across.
 */
#include "platform/render/art_generator.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kb::render {

int art_resolution(const SheetInfo& sheet) {
    // Small pictures are painted finer than their nominal size, so they stay crisp when drawn large.
    return sheet.cell_width <= 64 ? 2 : 1;
}

ArtCanvas paint_sheet(const SheetInfo& sheet) {
    // Rounded up to whole rows: 10 pictures in 8 columns need 2.
    const int rows = (sheet.count + sheet.columns - 1) / sheet.columns;
    const int k = art_resolution(sheet);
    const int cw = sheet.cell_width * k, ch = sheet.cell_height * k;
    ArtCanvas canvas(sheet.columns * cw, rows * ch);
    if (!sheet.copy_of.empty()) {
        const SheetInfo* from = AssetRegistry::get().sheet(sheet.copy_of);
        const ArtCanvas* source = sheet_pixels(sheet.copy_of);
        if (!from || !source)
            return canvas;
        for (int i = 0; i < sheet.count; ++i) {
            // `copied` maps a position here to a picture of the source. Each sheet has its own
            // column count, so the two cell positions are worked out separately.
            const int j = sheet.copied[static_cast<std::size_t>(i)];
            canvas.copy_cell(*source, (j % from->columns) * cw, (j / from->columns) * ch,
                             (i % sheet.columns) * cw, (i / sheet.columns) * ch, cw, ch);
        }
        return canvas;
    }
    // Without a painter the sheet stays transparent.
    for (int i = 0; i < sheet.count && sheet.painter; ++i) {
        canvas.begin_cell((i % sheet.columns) * cw, (i / sheet.columns) * ch, cw, ch);
        sheet.painter(canvas, i);
    }
    return canvas;
}

ArtCanvas paint_picture(const SheetInfo& sheet, int index) {
    const int k = art_resolution(sheet);
    const int cw = sheet.cell_width * k, ch = sheet.cell_height * k;
    if (index < 0 || index >= sheet.count)
        return ArtCanvas(cw, ch);
    if (!sheet.copy_of.empty()) {
        const SheetInfo* from = AssetRegistry::get().sheet(sheet.copy_of);
        if (!from || static_cast<std::size_t>(index) >= sheet.copied.size())
            return ArtCanvas(cw, ch);
        // Recursion follows a copy of a copy down to the sheet that has the painter.
        return paint_picture(*from, sheet.copied[static_cast<std::size_t>(index)]);
    }
    ArtCanvas canvas(cw, ch);
    if (sheet.painter) {
        canvas.begin_cell(0, 0, cw, ch);
        sheet.painter(canvas, index);
    }
    return canvas;
}

const ArtCanvas* sheet_pixels(std::string_view name) {
    // Recursive because painting a copy sheet re-enters this function on the same thread. The lock
    // is held while painting, so other threads wait and do not paint the sheet twice.
    static std::recursive_mutex mutex;
    static std::map<std::string, std::unique_ptr<ArtCanvas>, std::less<>> painted;
    std::lock_guard lock(mutex);
    if (auto it = painted.find(name); it != painted.end())
        return it->second.get();
    const SheetInfo* info = AssetRegistry::get().sheet(name);
    if (!info)
        return nullptr;
    auto canvas = std::make_unique<ArtCanvas>(paint_sheet(*info));
    // Taken before the move; the canvas stays at this address as the map grows, because the map
    // owns it through a pointer.
    const ArtCanvas* out = canvas.get();
    painted.emplace(std::string(name), std::move(canvas));
    return out;
}

}  // namespace kb::render

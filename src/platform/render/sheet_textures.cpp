#include "platform/render/sheet_textures.h"

#include <algorithm>
#include <vector>

#include "platform/render/art_generator.h"

namespace kb::render {

namespace {

// Each cell gets a border repeating its edge pixels, so smooth scaling never blends in a neighbour.
constexpr int kPad = 2;

std::vector<std::uint32_t> pad_cells(const ArtCanvas& pixels, const SheetInfo& info, int cw, int ch) {
    const int cols = info.columns, rows = (info.count + cols - 1) / cols;
    const int pw = cw + 2 * kPad, ph = ch + 2 * kPad;
    const int w = cols * pw;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * rows * ph, 0u);
    for (int i = 0; i < info.count; ++i) {
        const int sx = (i % cols) * cw, sy = (i / cols) * ch;
        const int dx = (i % cols) * pw, dy = (i / cols) * ph;
        for (int y = 0; y < ph; ++y) {
            const int yy = std::clamp(y - kPad, 0, ch - 1);
            for (int x = 0; x < pw; ++x) {
                const int xx = std::clamp(x - kPad, 0, cw - 1);
                out[static_cast<std::size_t>((dy + y) * w + dx + x)] = pixels.pixel(sx + xx, sy + yy);
            }
        }
    }
    return out;
}

}  // namespace

SheetTextures::~SheetTextures() {
    for (auto& [name, e] : entries_) {
        if (e.texture)
            SDL_DestroyTexture(e.texture);
    }
}

SheetTextures::Entry* SheetTextures::entry(std::string_view sheet) {
    if (auto it = entries_.find(sheet); it != entries_.end())
        return it->second.info ? &it->second : nullptr;
    Entry e;
    e.info = Manifest::get().sheet(sheet);
    if (const ArtCanvas* pixels = e.info ? sheet_pixels(sheet) : nullptr) {
        const int k = art_resolution(*e.info);
        e.cell_w = e.info->cell_width * k;
        e.cell_h = e.info->cell_height * k;
        std::vector<std::uint32_t> padded = pad_cells(*pixels, *e.info, e.cell_w, e.cell_h);
        const int cols = e.info->columns, rows = (e.info->count + cols - 1) / cols;
        const int w = cols * (e.cell_w + 2 * kPad), h = rows * (e.cell_h + 2 * kPad);
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(padded.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            e.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            SDL_FreeSurface(surface);
        }
        if (e.texture) {
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
        } else {
            SDL_Log("kabloom: no texture for sheet %s: %s", e.info->name.c_str(), SDL_GetError());
            e.info = nullptr;
        }
    }
    auto [it, inserted] = entries_.emplace(std::string(sheet), e);
    return it->second.info ? &it->second : nullptr;
}

bool SheetTextures::find(std::string_view sheet, int index, SpriteSource& out) {
    Entry* e = entry(sheet);
    if (!e || index < 0 || index >= e->info->count)
        return false;
    out.texture = e->texture;
    out.source = {(index % e->info->columns) * (e->cell_w + 2 * kPad) + kPad,
                  (index / e->info->columns) * (e->cell_h + 2 * kPad) + kPad, e->cell_w, e->cell_h};
    out.natural_size = e->info->natural_size();
    return true;
}

}  // namespace kb::render

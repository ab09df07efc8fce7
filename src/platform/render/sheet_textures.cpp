#include "platform/render/sheet_textures.h"

#include "platform/render/art_generator.h"

namespace kb::render {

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
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint32_t*>(pixels->pixels().data()), pixels->width(), pixels->height(), 32,
            pixels->width() * 4, SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            e.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            SDL_FreeSurface(surface);
        }
        if (e.texture) {
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
            const int k = art_resolution(*e.info);
            e.cell_w = e.info->cell_width * k;
            e.cell_h = e.info->cell_height * k;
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
    out.source = {(index % e->info->columns) * e->cell_w, (index / e->info->columns) * e->cell_h, e->cell_w,
                  e->cell_h};
    out.natural_size = e->info->natural_size();
    return true;
}

}  // namespace kb::render

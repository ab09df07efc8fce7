/*
 * Finds a font file once, then turns strings into white textures that later calls reuse. A request
 * looks in the text map first; on a miss it takes a font of that size from the font map, renders,
 * uploads and stores the result. Failed font opens and failed renders are stored as nulls, so they
 * are not tried again each frame. A returned pointer refers into the text map and holds only until
 * the texts are next dropped, which a later request can cause.
 */
#include "platform/render/text_cache.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace kb::render {

namespace {
// Cached texts beyond this count are dropped all at once; a screen shows far fewer.
constexpr std::size_t kMaxTexts = 600;
constexpr int kMaxPixelSize = 400;
}  // namespace

std::string find_font_file() {
    if (const char* env = std::getenv("KABLOOM_FONT"); env && std::filesystem::exists(env))
        return env;
    // The XDG data folders, where the font package puts its files.
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::stringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
    for (std::string dir; std::getline(list, dir, ':');) {
        std::filesystem::path p = std::filesystem::path(dir) / "fonts/truetype/dejavu/DejaVuSans.ttf";
        if (std::filesystem::exists(p))
            return p.string();
    }
    return {};
}

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
    if (TTF_Init() == 0) {
        ttf_ready_ = true;
        font_path_ = find_font_file();
    }
    if (font_path_.empty())
        SDL_Log("kabloom: DejaVu Sans not found; text is not drawn");
}

TextCache::~TextCache() {
    forget_all();
    // The fonts are closed first because they must not outlive the library. SDL_ttf counts its
    // initialisations, so this undoes only this cache's own.
    if (ttf_ready_)
        TTF_Quit();
}

void TextCache::drop_texts() {
    for (auto& [key, t] : texts_)
        SDL_DestroyTexture(t.texture);
    texts_.clear();
}

void TextCache::forget_all() {
    drop_texts();
    for (auto& [size, f] : fonts_) {
        if (f)
            TTF_CloseFont(f);
    }
    fonts_.clear();
}

bool TextCache::has_font() {
    return font(16) != nullptr;
}

TTF_Font* TextCache::font(int pixel_size) {
    if (!ttf_ready_ || font_path_.empty())
        return nullptr;
    auto [it, inserted] = fonts_.emplace(pixel_size, nullptr);
    if (inserted)
        it->second = TTF_OpenFont(font_path_.c_str(), pixel_size);
    return it->second;
}

const TextCache::Text* TextCache::get(const std::string& text, int pixel_size, HAlign align) {
    if (text.empty() || pixel_size <= 0)
        return nullptr;
    // Clamped before the key is built, so sizes 500 and 900 share the entry for 400 and report its
    // width and height.
    pixel_size = std::min(pixel_size, kMaxPixelSize);
    auto key = std::make_tuple(text, pixel_size, static_cast<int>(align));
    if (auto it = texts_.find(key); it != texts_.end())
        return it->second.texture ? &it->second : nullptr;
    TTF_Font* f = font(pixel_size);
    if (!f)
        return nullptr;
    // Done before the insertion, so the new text survives: with 600 held, the next new one empties
    // the map and becomes its only entry.
    if (texts_.size() >= kMaxTexts)
        drop_texts();
    // Alignment is a setting of the font, which all texts of one size share, so it is set again
    // before each render.
    TTF_SetFontWrappedAlign(f, align == HAlign::left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == HAlign::right ? TTF_WRAPPED_ALIGN_RIGHT
                                                        : TTF_WRAPPED_ALIGN_CENTER);
    Text out;
    // Wrap length 0 breaks lines only at "\n".
    if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, 0)) {
        out.texture = SDL_CreateTextureFromSurface(renderer_, s);
        out.width = s->w;
        out.height = s->h;
        SDL_FreeSurface(s);
        if (out.texture)
            SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
    }
    auto [it, inserted] = texts_.emplace(std::move(key), out);
    return it->second.texture ? &it->second : nullptr;
}

}  // namespace kb::render

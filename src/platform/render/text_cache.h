#pragma once

#include <map>
#include <string>
#include <tuple>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/core/ui.h"

namespace kb::render {

/// The path of DejaVu Sans on this system (the KABLOOM_FONT variable, else the font package's place in the
/// XDG data folders); empty when it cannot be found.
std::string find_font_file();

/// Text drawn with DejaVu Sans: fonts opened once per pixel size, rendered texts kept as white textures
/// (tinted when drawn) of one SDL renderer.
class TextCache {
  public:
    explicit TextCache(SDL_Renderer* renderer);
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache();

    struct Text {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    /// The text at `pixel_size`, lines ("\n") aligned as `align`; null when there is no font or the text
    /// is empty.
    const Text* get(const std::string& text, int pixel_size, HAlign align);
    /// True when a font file was found and opened.
    bool has_font();
    /// Frees every rendered text and closes the fonts (each size is opened again when next used).
    void forget_all();

  private:
    TTF_Font* font(int pixel_size);
    void drop_texts();

    SDL_Renderer* renderer_;
    std::string font_path_;
    bool ttf_ready_ = false;
    std::map<int, TTF_Font*> fonts_;
    std::map<std::tuple<std::string, int, int>, Text> texts_;
};

}  // namespace kb::render

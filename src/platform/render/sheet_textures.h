#pragma once

#include <map>
#include <string>
#include <string_view>

#include <SDL.h>

#include "platform/core/math.h"
#include "platform/render/manifest.h"

namespace kb::render {

/// One picture ready to draw: its sheet's texture, the source rectangle and its size in world units.
struct SpriteSource {
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};
    Vec2 natural_size;
};

/// The generated sheets as textures of one SDL renderer, made on first use.
class SheetTextures {
  public:
    explicit SheetTextures(SDL_Renderer* renderer) : renderer_(renderer) {}
    SheetTextures(const SheetTextures&) = delete;
    SheetTextures& operator=(const SheetTextures&) = delete;
    ~SheetTextures();

    /// The picture `index` of `sheet`; false for an unknown sheet or an index outside it.
    bool find(std::string_view sheet, int index, SpriteSource& out);

  private:
    struct Entry {
        const SheetInfo* info = nullptr;
        SDL_Texture* texture = nullptr;
        int cell_w = 0, cell_h = 0;
    };
    Entry* entry(std::string_view sheet);

    SDL_Renderer* renderer_;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace kb::render

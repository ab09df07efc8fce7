#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <SDL.h>

#include "platform/core/math.h"
#include "platform/render/art_canvas.h"
#include "platform/render/asset_registry.h"

namespace kb::render {

/// One picture ready to draw: its sheet's texture, the source rectangle and its size in world units.
struct SpriteSource {
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};
    Vec2 natural_size;
    const SheetInfo* sheet = nullptr;
    int index = 0;
};

/// How a picture lies on the screen when its edges are axis-aligned: which screen axis its own x runs
/// along, and whether its x and y run backwards (mirrors and quarter turns).
struct Orientation {
    bool swap_axes = false;  ///< the picture's x runs down the screen
    bool reverse_x = false;  ///< the picture's x runs right to left (or bottom to top when swapped)
    bool reverse_y = false;  ///< the picture's y runs bottom to top (or right to left when swapped)
    auto operator<=>(const Orientation&) const = default;
};

/// The generated sheets as textures of one SDL renderer. A sheet's texture is made when the sheet is first
/// used, and each picture is painted into it when it is first drawn, so a screen waits only for the
/// pictures it shows; the painted pixels are not kept once uploaded (unless `set_keep_pixels`).
class SheetTextures {
  public:
    explicit SheetTextures(SDL_Renderer* renderer) : renderer_(renderer) {}
    SheetTextures(const SheetTextures&) = delete;
    SheetTextures& operator=(const SheetTextures&) = delete;
    ~SheetTextures();

    /// The picture `index` of `sheet`; false for an unknown sheet or an index outside it.
    bool find(std::string_view sheet, int index, SpriteSource& out);

    /// The picture resampled to exactly `width` by `height` screen pixels in the given orientation, for
    /// renderers that draw unscaled copies much faster than scaled ones (the software renderer). Made on
    /// first use and kept while the cache stays within its pixel budget; null when it cannot be made.
    SDL_Texture* scaled(const SpriteSource& src, int width, int height, Orientation orientation);

    /// Keeps the painted pixels of each picture drawn, for `scaled` (set with prescaling, which resamples
    /// them again for every new size).
    void set_keep_pixels(bool keep) { keep_pixels_ = keep; }

  private:
    struct Entry {
        const SheetInfo* info = nullptr;
        SDL_Texture* texture = nullptr;
        int cell_w = 0, cell_h = 0;
        std::vector<bool> painted;  ///< per picture: in the texture already
    };
    Entry* entry(std::string_view sheet);
    /// Paints picture `index` into the entry's texture.
    void paint_into(Entry& e, int index);
    /// The painted pixels of a picture, painted now unless kept.
    const ArtCanvas& picture_pixels(const SheetInfo& info, int index);

    void clear_scaled();

    SDL_Renderer* renderer_;
    std::map<std::string, Entry, std::less<>> entries_;
    using ScaledKey = std::tuple<const SheetInfo*, int, int, int, Orientation>;
    std::map<ScaledKey, SDL_Texture*> scaled_;
    std::size_t scaled_pixels_ = 0;
    bool keep_pixels_ = false;
    std::map<std::pair<const SheetInfo*, int>, ArtCanvas> pictures_;
    ArtCanvas scratch_{1, 1};
};

}  // namespace kb::render

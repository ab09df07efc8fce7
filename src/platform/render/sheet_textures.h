#pragma once

#include <cstdint>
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
/// pictures it shows; the painted pixels are not kept once uploaded (with `set_readable`, the textures
/// themselves are read back).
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
    /// first use and kept while frames go on using it; null when it cannot be made.
    SDL_Texture* scaled(const SpriteSource& src, int width, int height, Orientation orientation);

    /// Makes sheet textures that `scaled` can read its pictures back from (set with prescaling, before
    /// the first sheet is used), so no copy of their pixels is kept.
    void set_readable(bool readable) { readable_ = readable; }

    /// Called at the start of each frame: frees the resampled pictures that recent frames have not drawn.
    void begin_frame();
    /// Pixels of the resampled pictures held now (for tests and measurements).
    std::size_t scaled_pixels() const { return scaled_pixels_; }

  private:
    struct Entry {
        const SheetInfo* info = nullptr;
        SDL_Texture* texture = nullptr;
        int cell_w = 0, cell_h = 0;
        std::vector<bool> painted;  ///< per picture: in the texture already
    };
    Entry* entry(std::string_view sheet);
    struct Scaled {
        SDL_Texture* texture = nullptr;
        std::uint64_t last_frame = 0;  ///< the frame that last drew it
        std::size_t pixels = 0;
    };
    /// Paints picture `index` into the entry's texture.
    void paint_into(Entry& e, int index);
    /// Frees the resampled pictures last drawn before `frame`.
    void drop_scaled_before(std::uint64_t frame);

    SDL_Renderer* renderer_;
    std::map<std::string, Entry, std::less<>> entries_;
    using ScaledKey = std::tuple<const SheetInfo*, int, int, int, Orientation>;
    std::map<ScaledKey, Scaled> scaled_;
    std::size_t scaled_pixels_ = 0;
    std::uint64_t frame_ = 0;
    bool readable_ = false;
};

}  // namespace kb::render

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

/// The generated sheets' pictures as textures of one SDL renderer. Each picture is painted into a texture
/// of its own when it is first drawn, so a screen waits only for, and holds only, the pictures it shows;
/// the painted pixels are not kept once uploaded (with `set_readable`, the textures themselves are read
/// back). When the screen changes, every texture is freed and the new screen paints what it draws.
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

    /// Called at the start of each frame: frees the resampled pictures that recent frames have not drawn,
    /// and the pictures that no frame has drawn for a long while.
    void begin_frame();
    /// Frees every texture: the next screen draws other pictures (called before its first frame).
    void forget_all();
    /// Pixels of the resampled pictures held now (for tests and measurements).
    std::size_t scaled_pixels() const { return scaled_pixels_; }
    /// Pixels of the painted pictures held now, their borders included (for tests and measurements).
    std::size_t picture_pixels() const { return picture_pixels_; }

  private:
    struct Picture {
        SDL_Texture* texture = nullptr;
        std::uint64_t last_frame = 0;  ///< the frame that last drew it
    };
    struct Entry {
        const SheetInfo* info = nullptr;
        int cell_w = 0, cell_h = 0;
        std::vector<Picture> pictures;  ///< per picture: its texture once painted
    };
    Entry* entry(std::string_view sheet);
    struct Scaled {
        SDL_Texture* texture = nullptr;
        std::uint64_t last_frame = 0;  ///< the frame that last drew it
        std::size_t pixels = 0;
    };
    /// Paints picture `index` into a texture of its own; null when none can be made.
    SDL_Texture* paint(const Entry& e, int index);
    /// Frees the resampled pictures last drawn before `frame`.
    void drop_scaled_before(std::uint64_t frame);
    /// Pixels of one of the entry's picture textures.
    static std::size_t padded_pixels(const Entry& e);
    /// Frees the painted pictures last drawn before `frame`.
    void drop_pictures_before(std::uint64_t frame);

    SDL_Renderer* renderer_;
    std::map<std::string, Entry, std::less<>> entries_;
    using ScaledKey = std::tuple<const SheetInfo*, int, int, int, Orientation>;
    std::map<ScaledKey, Scaled> scaled_;
    std::size_t scaled_pixels_ = 0;
    std::size_t picture_pixels_ = 0;
    std::uint64_t frame_ = 0;
    bool readable_ = false;
};

}  // namespace kb::render

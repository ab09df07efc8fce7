#include "platform/render/sheet_textures.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/render/art_generator.h"

namespace kb::render {

namespace {

// Each cell gets a border repeating its edge pixels, so smooth scaling never blends in a neighbour.
constexpr int kPad = 2;
// Resampled pictures kept at most (pixels, 4 bytes each): more than a busy screen draws.
constexpr std::size_t kScaledPixelBudget = 3u * 1024u * 1024u;
// A resampled picture that no frame has drawn for this many frames (half a second) is freed; one that an
// animation comes back to within it is not made again.
constexpr std::uint64_t kScaledKeepFrames = 30;
// A painted picture that no frame has drawn for this many frames (ten seconds) is freed: the boards and
// pictures a screen shows now and then are kept, the rest of a long game's art is not.
constexpr std::uint64_t kPictureKeepFrames = 600;

/// Pixels of one picture (ARGB), read in place.
struct PixelView {
    const std::uint32_t* data;
    int pitch;  ///< pixels per row
    int w, h;
    std::uint32_t pixel(int x, int y) const { return data[static_cast<std::size_t>(y) * pitch + x]; }
};

/// Where one sample along a screen axis reads the picture: the two source pixels either side and the
/// second one's weight.
struct AxisTap {
    int t0 = 0, t1 = 0;
    float w = 0.0f;
};

/// The taps of `samples` samples in each of `screen` pixels, over `source` pixels of the picture
/// (backwards when `reverse`).
std::vector<AxisTap> axis_taps(int screen, int samples, int source, bool reverse) {
    std::vector<AxisTap> taps(static_cast<std::size_t>(screen) * static_cast<std::size_t>(samples));
    for (int p = 0; p < screen; ++p) {
        for (int k = 0; k < samples; ++k) {
            // Position inside the screen rectangle, 0 to 1, then in the picture's frame.
            float f = (p + (k + 0.5f) / samples) / screen;
            if (reverse)
                f = 1.0f - f;
            const float at = std::clamp(f * source - 0.5f, 0.0f, source - 1.0f);
            AxisTap& t = taps[static_cast<std::size_t>(p * samples + k)];
            t.t0 = static_cast<int>(at);
            t.t1 = std::min(t.t0 + 1, source - 1);
            t.w = at - t.t0;
        }
    }
    return taps;
}

/// One picture with a border of `kPad` pixels repeating its edge pixels.
std::vector<std::uint32_t> pad_picture(const ArtCanvas& picture) {
    // The picture must be at least one pixel each way for the clamps to have a valid range. A 64
    // pixel row becomes 68: positions 0 and 1 repeat pixel 0, and 66 and 67 repeat pixel 63.
    const int cw = picture.width(), ch = picture.height();
    const int pw = cw + 2 * kPad, ph = ch + 2 * kPad;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pw) * ph, 0u);
    for (int y = 0; y < ph; ++y) {
        const int yy = std::clamp(y - kPad, 0, ch - 1);
        for (int x = 0; x < pw; ++x)
            out[static_cast<std::size_t>(y * pw + x)] = picture.pixel(std::clamp(x - kPad, 0, cw - 1), yy);
    }
    return out;
}

}  // namespace

std::size_t SheetTextures::padded_pixels(const Entry& e) {
    return static_cast<std::size_t>(e.cell_w + 2 * kPad) * static_cast<std::size_t>(e.cell_h + 2 * kPad);
}

void SheetTextures::drop_scaled_before(std::uint64_t frame) {
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (it->second.last_frame >= frame) {
            ++it;
            continue;
        }
        if (it->second.texture)
            SDL_DestroyTexture(it->second.texture);
        scaled_pixels_ -= it->second.pixels;
        it = scaled_.erase(it);
    }
}

void SheetTextures::drop_pictures_before(std::uint64_t frame) {
    for (auto& [name, e] : entries_) {
        const std::size_t each = padded_pixels(e);
        for (Picture& p : e.pictures) {
            if (!p.texture || p.last_frame >= frame)
                continue;
            SDL_DestroyTexture(p.texture);
            p.texture = nullptr;
            picture_pixels_ -= each;
        }
    }
}

void SheetTextures::begin_frame() {
    ++frame_;
    if (frame_ % kScaledKeepFrames == 0 && frame_ > kScaledKeepFrames)
        drop_scaled_before(frame_ - kScaledKeepFrames);
    if (frame_ % kScaledKeepFrames == 0 && frame_ > kPictureKeepFrames)
        drop_pictures_before(frame_ - kPictureKeepFrames);
}

void SheetTextures::forget_all() {
    drop_scaled_before(UINT64_MAX);
    drop_pictures_before(UINT64_MAX);
}

SheetTextures::~SheetTextures() {
    forget_all();
}

SheetTextures::Entry* SheetTextures::entry(std::string_view sheet) {
    if (auto it = entries_.find(sheet); it != entries_.end())
        return it->second.info ? &it->second : nullptr;
    Entry e;
    e.info = AssetRegistry::get().sheet(sheet);
    if (e.info && e.info->count > 0 && e.info->columns > 0) {
        const int k = art_resolution(*e.info);
        e.cell_w = e.info->cell_width * k;
        e.cell_h = e.info->cell_height * k;
        e.pictures.resize(static_cast<std::size_t>(e.info->count));
    } else {
        e.info = nullptr;
    }
    auto [it, inserted] = entries_.emplace(std::string(sheet), std::move(e));
    return it->second.info ? &it->second : nullptr;
}

SDL_Texture* SheetTextures::paint(const Entry& e, int index) {
    const int pw = e.cell_w + 2 * kPad, ph = e.cell_h + 2 * kPad;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                          readable_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, pw, ph);
    if (!texture) {
        SDL_Log("kabloom: no texture for %s %d: %s", e.info->name.c_str(), index, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    const std::vector<std::uint32_t> padded = pad_picture(paint_picture(*e.info, index));
    if (SDL_UpdateTexture(texture, nullptr, padded.data(), pw * 4) != 0)
        SDL_Log("kabloom: cannot paint %s %d: %s", e.info->name.c_str(), index, SDL_GetError());
    return texture;
}

bool SheetTextures::find(std::string_view sheet, int index, SpriteSource& out) {
    Entry* e = entry(sheet);
    if (!e || index < 0 || index >= e->info->count)
        return false;
    Picture& p = e->pictures[static_cast<std::size_t>(index)];
    if (!p.texture) {
        p.texture = paint(*e, index);
        if (!p.texture)
            return false;
        picture_pixels_ += padded_pixels(*e);
    }
    p.last_frame = frame_;
    out.texture = p.texture;
    out.source = {kPad, kPad, e->cell_w, e->cell_h};
    out.natural_size = e->info->natural_size();
    out.sheet = e->info;
    out.index = index;
    return true;
}

SDL_Texture* SheetTextures::scaled(const SpriteSource& src, int width, int height, Orientation o) {
    if (!src.sheet || width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return nullptr;
    const ScaledKey key{src.sheet, src.index, width, height, o};
    if (auto it = scaled_.find(key); it != scaled_.end()) {
        it->second.last_frame = frame_;
        return it->second.texture;
    }
    if (scaled_pixels_ + static_cast<std::size_t>(width) * height > kScaledPixelBudget)
        drop_scaled_before(frame_);
    // The picture's pixels, read from its sheet texture in place; painted afresh when it cannot be read.
    void* locked = nullptr;
    int pitch = 0;
    std::optional<ArtCanvas> painted;
    PixelView view{};
    if (readable_ && SDL_LockTexture(src.texture, &src.source, &locked, &pitch) == 0) {
        view = {static_cast<const std::uint32_t*>(locked), pitch / 4, src.source.w, src.source.h};
    } else {
        painted.emplace(paint_picture(*src.sheet, src.index));
        view = {painted->pixels().data(), painted->width(), painted->width(), painted->height()};
    }
    const PixelView* pixels = &view;

    const int cw = pixels->w, ch = pixels->h;
    // Each screen pixel averages a few samples across the source area it covers, in premultiplied
    // alpha so transparent edges do not darken.
    const int pic_w = o.swap_axes ? height : width, pic_h = o.swap_axes ? width : height;
    const int sx = std::clamp((cw + pic_w - 1) / pic_w, 1, 4),
              sy = std::clamp((ch + pic_h - 1) / pic_h, 1, 4);
    // The source pixels and weights of every sample, worked out once per screen column and row: a
    // sample's position along the screen's x gives the picture's x (or y, when the axes are swapped).
    const std::vector<AxisTap> across =
        axis_taps(width, sx, o.swap_axes ? ch : cw, o.swap_axes ? o.reverse_y : o.reverse_x);
    const std::vector<AxisTap> down =
        axis_taps(height, sy, o.swap_axes ? cw : ch, o.swap_axes ? o.reverse_x : o.reverse_y);
    // Written straight into the texture.
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    void* target = nullptr;
    int target_pitch = 0;
    if (texture && SDL_LockTexture(texture, nullptr, &target, &target_pitch) != 0) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    for (int py = 0; texture && py < height; ++py) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(target) +
                                                     static_cast<std::ptrdiff_t>(py) * target_pitch);
        for (int px = 0; px < width; ++px) {
            float acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < sy; ++j) {
                const AxisTap& r = down[static_cast<std::size_t>(py * sy + j)];
                for (int i = 0; i < sx; ++i) {
                    const AxisTap& c = across[static_cast<std::size_t>(px * sx + i)];
                    const AxisTap& tu = o.swap_axes ? r : c;
                    const AxisTap& tv = o.swap_axes ? c : r;
                    // Bilinear between the four nearest source pixels (enlarged pictures stay smooth).
                    const int tx = tu.t0, tx1 = tu.t1, ty = tv.t0, ty1 = tv.t1;
                    const float wx = tu.w, wy = tv.w;
                    const std::uint32_t taps[4] = {pixels->pixel(tx, ty), pixels->pixel(tx1, ty),
                                                   pixels->pixel(tx, ty1), pixels->pixel(tx1, ty1)};
                    const float weights[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
                    for (int t = 0; t < 4; ++t) {
                        const std::uint32_t c8 = taps[t];
                        const float a = static_cast<float>(c8 >> 24) / 255.0f * weights[t];
                        acc[0] += a;
                        acc[1] += static_cast<float>((c8 >> 16) & 0xff) * a;
                        acc[2] += static_cast<float>((c8 >> 8) & 0xff) * a;
                        acc[3] += static_cast<float>(c8 & 0xff) * a;
                    }
                }
            }
            const float n = static_cast<float>(sx * sy);
            std::uint32_t value = 0;
            if (acc[0] > 0.0f) {
                auto ch8 = [&](float sum) {
                    return static_cast<std::uint32_t>(std::clamp(sum / acc[0], 0.0f, 255.0f));
                };
                auto a8 = static_cast<std::uint32_t>(std::clamp(acc[0] / n * 255.0f + 0.5f, 0.0f, 255.0f));
                value = (a8 << 24) | (ch8(acc[1]) << 16) | (ch8(acc[2]) << 8) | ch8(acc[3]);
            }
            row[px] = value;
        }
    }
    if (texture)
        SDL_UnlockTexture(texture);
    if (locked)
        SDL_UnlockTexture(src.texture);
    if (texture)
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const std::size_t size = static_cast<std::size_t>(width) * height;
    scaled_[key] = {texture, frame_, size};
    scaled_pixels_ += size;
    return texture;
}

}  // namespace kb::render

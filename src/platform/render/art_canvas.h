#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace kb::render {

/// A colour with straight (not premultiplied) alpha, 8 bits a channel.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

/// 0xRRGGBB with the alpha given.
Rgba hex(std::uint32_t rgb, std::uint8_t alpha = 255);
/// Blend of a and b, t from 0 (a) to 1 (b).
Rgba mix(Rgba a, Rgba b, float t);
/// Lighter (f > 1) or darker (f < 1) version of c, alpha kept.
Rgba shade(Rgba c, float f);
Rgba with_alpha(Rgba c, std::uint8_t alpha);

/// A signed distance in cell units: negative inside the shape, positive outside.
using Sdf = std::function<float(float x, float y)>;
/// A colour chosen per point (cell units), for gradients and patterns.
using Paint = std::function<Rgba(float x, float y)>;

/// Shapes as signed distance functions. Cell units run from 0 to 1 across the cell, y downward.
namespace sdf {
Sdf circle(float cx, float cy, float r);
Sdf ellipse(float cx, float cy, float rx, float ry);
Sdf rect(float x0, float y0, float x1, float y1);
Sdf round_rect(float x0, float y0, float x1, float y1, float radius);
/// A thick segment with round ends.
Sdf capsule(float x0, float y0, float x1, float y1, float half_width);
/// A closed polygon given as x0, y0, x1, y1, ...
Sdf polygon(std::vector<float> xy);
Sdf unite(Sdf a, Sdf b);
Sdf intersect(Sdf a, Sdf b);
Sdf subtract(Sdf a, Sdf b);
/// The outline band of a shape, `half_width` either side of its edge.
Sdf outline(Sdf a, float half_width);
}  // namespace sdf

/// A part of the cell in cell units (x0, y0 to x1, y1), in the frame shapes are written in.
struct CellBounds {
    float x0 = 0.0f, y0 = 0.0f, x1 = 1.0f, y1 = 1.0f;
};

/// A pixel buffer that the art generator paints into, one cell at a time, with anti-aliased shapes.
/// Pixels are 0xAARRGGBB (straight alpha), rows top to bottom.
class ArtCanvas {
  public:
    ArtCanvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    std::uint32_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }

    /// Copies a `w` by `h` block of `from` at (sx, sy) to (dx, dy) of this canvas.
    void copy_cell(const ArtCanvas& from, int sx, int sy, int dx, int dy, int w, int h);

    /// Directs painting into the cell at pixel (x, y) of the given size; clears the cell transform.
    void begin_cell(int x, int y, int cell_width, int cell_height);
    /// Rotates later shapes about the cell centre by a multiple of 90 degrees (clockwise on screen), and
    /// mirrors them left to right first when `mirror` is set.
    void set_turn(int quarter_turns, bool mirror = false);
    /// Draws later shapes `zoom` times their size about the point (cx, cy) of the cell.
    void set_zoom(float zoom, float cx = 0.5f, float cy = 0.5f) {
        zoom_ = zoom;
        zoom_cx_ = cx;
        zoom_cy_ = cy;
    }

    /// Paints the shape with source-over blending.
    void fill(const Sdf& shape, Rgba colour);
    void fill(const Sdf& shape, const Paint& paint);
    /// The same, looking only at the pixels within `bounds`, which must hold the whole shape: a shape
    /// much smaller than its cell is painted in a fraction of the time, pixel for pixel the same.
    void fill(const Sdf& shape, Rgba colour, const CellBounds& bounds);
    /// A drop shadow: the shape offset and blurred by `softness` cell units.
    void shadow(const Sdf& shape, float dx, float dy, float softness, Rgba colour);

    void fill(const Sdf& shape, const Paint& paint, const CellBounds& bounds);

    // Shorthands, each painted within its shape's bounds.
    void circle(float cx, float cy, float r, Rgba c) {
        fill(sdf::circle(cx, cy, r), c, {cx - r, cy - r, cx + r, cy + r});
    }
    void rect(float x0, float y0, float x1, float y1, Rgba c) {
        fill(sdf::rect(x0, y0, x1, y1), c, sorted(x0, y0, x1, y1));
    }
    void round_rect(float x0, float y0, float x1, float y1, float r, Rgba c) {
        fill(sdf::round_rect(x0, y0, x1, y1, r), c, sorted(x0, y0, x1, y1));
    }
    void line(float x0, float y0, float x1, float y1, float width, Rgba c) {
        const CellBounds ends = sorted(x0, y0, x1, y1);
        const float h = std::abs(width) / 2;
        fill(sdf::capsule(x0, y0, x1, y1, width / 2), c,
             {ends.x0 - h, ends.y0 - h, ends.x1 + h, ends.y1 + h});
    }
    /// The box with corners (x0, y0) and (x1, y1), whichever way round they are given.
    static CellBounds sorted(float x0, float y0, float x1, float y1) {
        return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    }

    /// Deterministic noise in [0, 1) for a point of the cell, for grain and speckles.
    static float noise(int x, int y, int seed);

  private:
    /// The cell's pixels, relative to its corner, that a shape within `bounds` can cover: x0, y0
    /// inclusive, x1, y1 exclusive.
    struct PixelSpan {
        int x0, y0, x1, y1;
    };
    PixelSpan pixels_within(const CellBounds& bounds) const;
    void paint_cell(const Sdf& shape, const Paint* paint, Rgba colour, float softness, const PixelSpan& span);
    void blend(int x, int y, Rgba c, float coverage);
    int width_, height_;
    std::vector<std::uint32_t> pixels_;
    int cx_ = 0, cy_ = 0, cw_ = 1, ch_ = 1;
    int turns_ = 0;
    bool mirror_ = false;
    float zoom_ = 1.0f, zoom_cx_ = 0.5f, zoom_cy_ = 0.5f;
};

}  // namespace kb::render

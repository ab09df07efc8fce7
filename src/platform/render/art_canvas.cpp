/*
 * Paints anti-aliased shapes into a 32-bit pixel buffer by sampling signed distance functions at
 * pixel centres. The functions in sdf return closures that hold their own parameters, so shapes
 * nest freely. A fill or shadow chooses a span of the cell's pixels for paint_cell, which maps
 * each one back through the turn, mirror and zoom, turns the shape's distance there into coverage
 * and hands the colour to blend. The cell and its transform are shared state: call begin_cell
 * first, then set_turn or set_zoom, since begin_cell resets both.
 */
#include "platform/render/art_canvas.h"

#include <algorithm>
#include <cmath>

namespace kb::render {

Rgba hex(std::uint32_t rgb, std::uint8_t alpha) {
    // The narrowing casts keep the low byte of each shift, so bits above the lowest 24 have no
    // effect.
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb), alpha};
}

Rgba mix(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    auto m = [t](std::uint8_t x, std::uint8_t y) {
        // Rounds to nearest, halves upward: 10 and 20 at t = 0.25 give 12.5, stored as 13.
        return static_cast<std::uint8_t>(
            std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Rgba shade(Rgba c, float f) {
    auto s = [f](std::uint8_t x) {
        // Above 1 the channel moves towards 255 by f - 1, below 1 it is scaled towards 0: 100
        // becomes 178 at f = 1.5 and 50 at f = 0.5. From f = 2 on, everything is white.
        float v = f >= 1.0f ? x + (255.0f - x) * (f - 1.0f) : x * f;
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    return {s(c.r), s(c.g), s(c.b), c.a};
}

Rgba with_alpha(Rgba c, std::uint8_t alpha) {
    return {c.r, c.g, c.b, alpha};
}

namespace sdf {

namespace {

/// The length of (x, y): the square root taken in double precision and rounded once to float, as the C
/// library's hypotf does for finite values, without the call.
float length(float x, float y) {
    const double dx = x, dy = y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

}  // namespace

Sdf circle(float cx, float cy, float r) {
    return [=](float x, float y) { return length(x - cx, y - cy) - r; };
}

Sdf ellipse(float cx, float cy, float rx, float ry) {
    // Scaled-circle distance, corrected by the gradient length: close enough for anti-aliasing.
    return [=](float x, float y) {
        float nx = (x - cx) / rx, ny = (y - cy) / ry;
        float k = length(nx, ny);
        float g = length(nx / rx, ny / ry);
        // For radii 2 and 1, a point 3 along the x axis has k = 1.5 and g = 0.75, giving 0.5 * 1.5
        // / 0.75 = 1, the true distance. At the centre g is 0, so the shorter radius stands in for
        // the quotient.
        return g > 0.0f ? (k - 1.0f) * k / g : -std::min(rx, ry);
    };
}

Sdf rect(float x0, float y0, float x1, float y1) {
    return round_rect(x0, y0, x1, y1, 0.0f);
}

Sdf round_rect(float x0, float y0, float x1, float y1, float radius) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half sizes of the box left after taking the radius off each side; the distance to that inner
    // box less the radius is what rounds the corners.
    float hx = std::fabs(x1 - x0) / 2 - radius, hy = std::fabs(y1 - y0) / 2 - radius;
    return [=](float x, float y) {
        float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        float outside = length(std::max(qx, 0.0f), std::max(qy, 0.0f));
        // The second term is non-zero only inside the inner box, where it is the negative distance
        // to the nearest side. For the unit square with radius 0.2, the corner (1, 1) gives 0.283
        // - 0.2 = 0.083, so it lies outside.
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Sdf capsule(float x0, float y0, float x1, float y1, float half_width) {
    return [=](float x, float y) {
        float px = x - x0, py = y - y0, bx = x1 - x0, by = y1 - y0;
        float len2 = bx * bx + by * by;
        // Position of the nearest point along the segment. The clamp gives the round ends, and a
        // segment of no length becomes a circle.
        float h = len2 > 0.0f ? std::clamp((px * bx + py * by) / len2, 0.0f, 1.0f) : 0.0f;
        return length(px - bx * h, py - by * h) - half_width;
    };
}

Sdf polygon(std::vector<float> xy) {
    return [v = std::move(xy)](float x, float y) {
        const std::size_t n = v.size() / 2;
        float d = 1e9f;
        bool inside = false;
        // j trails i by one and starts at the last vertex, which closes the polygon. With no
        // vertices the loop is skipped and every point counts as far outside.
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            float xi = v[2 * i], yi = v[2 * i + 1], xj = v[2 * j], yj = v[2 * j + 1];
            float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
            float len2 = ex * ex + ey * ey;
            float h = len2 > 0.0f ? std::clamp((wx * ex + wy * ey) / len2, 0.0f, 1.0f) : 0.0f;
            d = std::min(d, length(wx - ex * h, wy - ey * h));
            // Even-odd test with a ray towards larger x. Comparing with > on both ends counts a
            // vertex shared by two edges once, and rejects horizontal edges before the division by
            // yj - yi.
            if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi))
                inside = !inside;
        }
        return inside ? -d : d;
    };
}

Sdf unite(Sdf a, Sdf b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Sdf intersect(Sdf a, Sdf b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Sdf subtract(Sdf a, Sdf b) {
    // Negating b swaps its inside and outside, so this is a intersected with everything but b.
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Sdf outline(Sdf a, float half_width) {
    return [a = std::move(a), half_width](float x, float y) { return std::fabs(a(x, y)) - half_width; };
}

}  // namespace sdf

ArtCanvas::ArtCanvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, 0u) {}

void ArtCanvas::copy_cell(const ArtCanvas& from, int sx, int sy, int dx, int dy, int w, int h) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixels are overwritten, not blended. Only the right and bottom edges are tested, so
            // all offsets must be zero or more.
            if (sx + x < from.width_ && sy + y < from.height_ && dx + x < width_ && dy + y < height_)
                pixels_[static_cast<std::size_t>((dy + y) * width_ + dx + x)] = from.pixel(sx + x, sy + y);
        }
    }
}

void ArtCanvas::begin_cell(int x, int y, int cell_width, int cell_height) {
    cx_ = x;
    cy_ = y;
    cw_ = cell_width;
    ch_ = cell_height;
    turns_ = 0;
    mirror_ = false;
    // The zoom centre may keep its old value, because at zoom 1 it cancels out.
    zoom_ = 1.0f;
}

void ArtCanvas::set_turn(int quarter_turns, bool mirror) {
    // The remainder of a negative number is negative in C++, hence the second step: -1 becomes 3,
    // and 5 becomes 1.
    turns_ = ((quarter_turns % 4) + 4) % 4;
    mirror_ = mirror;
}

void ArtCanvas::fill(const Sdf& shape, Rgba colour) {
    paint_cell(shape, nullptr, colour, 0.0f, {0, 0, cw_, ch_});
}

void ArtCanvas::fill(const Sdf& shape, const Paint& paint) {
    paint_cell(shape, &paint, {}, 0.0f, {0, 0, cw_, ch_});
}

void ArtCanvas::fill(const Sdf& shape, Rgba colour, const CellBounds& bounds) {
    paint_cell(shape, nullptr, colour, 0.0f, pixels_within(bounds));
}

void ArtCanvas::fill(const Sdf& shape, const Paint& paint, const CellBounds& bounds) {
    paint_cell(shape, &paint, {}, 0.0f, pixels_within(bounds));
}

ArtCanvas::PixelSpan ArtCanvas::pixels_within(const CellBounds& bounds) const {
    // A pixel is covered up to half a pixel outside the shape's edge; distances are in units of the
    // cell's shorter side (and the zoom), so that half pixel is this far in shape units.
    const float scale = static_cast<float>(std::min(cw_, ch_));
    const float edge = 0.5f / (scale * zoom_);
    float u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
    for (float su : {bounds.x0 - edge, bounds.x1 + edge}) {
        for (float sv : {bounds.y0 - edge, bounds.y1 + edge}) {
            // The way back from the shape's frame to the cell's: the zoom, the mirror, then the turns.
            float u = (su - zoom_cx_) * zoom_ + zoom_cx_ - 0.5f;
            float v = (sv - zoom_cy_) * zoom_ + zoom_cy_ - 0.5f;
            if (mirror_)
                u = -u;
            for (int t = 0; t < turns_; ++t) {
                const float ou = u;
                u = -v;
                v = ou;
            }
            // A mirror or turn changes which corner is smallest, so the box is rebuilt from all
            // four.
            u0 = std::min(u0, u + 0.5f);
            u1 = std::max(u1, u + 0.5f);
            v0 = std::min(v0, v + 0.5f);
            v1 = std::max(v1, v + 0.5f);
        }
    }
    // Pixel px's centre is at (px + 0.5) / cw_; one pixel more each side keeps rounding on the safe side.
    auto first = [](float at, int size) {
        // In a 32-pixel cell, 0.25 lands at 7.5, so the span starts at 6; 0.75 lands at 23.5, so
        // the exclusive end below is 26.
        return std::clamp(static_cast<int>(std::floor(at * size - 0.5f)) - 1, 0, size);
    };
    auto last = [](float at, int size) {
        return std::clamp(static_cast<int>(std::ceil(at * size - 0.5f)) + 2, 0, size);
    };
    return {first(u0, cw_), first(v0, ch_), last(u1, cw_), last(v1, ch_)};
}

void ArtCanvas::shadow(const Sdf& shape, float dx, float dy, float softness, Rgba colour) {
    // Sampling at (x - dx, y - dy) moves the shape by (+dx, +dy). Holding the shape by reference
    // is enough, as the closure is used only within this call. The whole cell is scanned because
    // the blur reaches past the shape's edge.
    Sdf moved = [&shape, dx, dy](float x, float y) { return shape(x - dx, y - dy); };
    paint_cell(moved, nullptr, colour, softness, {0, 0, cw_, ch_});
}

float ArtCanvas::noise(int x, int y, int seed) {
    // Unsigned arithmetic wraps, so negative coordinates are fine and the result is the same
    // everywhere.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the quotient never rounds up to 1.
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000);
}

void ArtCanvas::paint_cell(const Sdf& shape, const Paint* paint, Rgba colour, float softness,
                           const PixelSpan& span) {
    const float scale = static_cast<float>(std::min(cw_, ch_));
    // Width of the edge ramp in pixels, at least 1 so that a tiny softness is no harsher than a
    // plain fill.
    const float soft_px = std::max(softness * scale, 1.0f);
    for (int py = span.y0; py < span.y1; ++py) {
        for (int px = span.x0; px < span.x1; ++px) {
            float u = (px + 0.5f) / cw_, v = (py + 0.5f) / ch_;
            // Undo the cell turn so shapes are written in the picture's own upright frame.
            float su = u - 0.5f, sv = v - 0.5f;
            for (int t = 0; t < turns_; ++t) {
                float ou = su;
                su = sv;
                sv = -ou;
            }
            if (mirror_)
                su = -su;
            su += 0.5f;
            sv += 0.5f;
            su = (su - zoom_cx_) / zoom_ + zoom_cx_;
            sv = (sv - zoom_cy_) / zoom_ + zoom_cy_;
            // From cell units to canvas pixels; the zoom factor keeps the edge one pixel wide at
            // any zoom.
            float d = shape(su, sv) * scale * zoom_;
            // Coverage is one half on the edge itself. A softness of 0.1 in a 64-pixel cell fades
            // over 6.4 pixels, from 3.2 inside to 3.2 outside.
            float coverage = softness > 0.0f ? std::clamp(0.5f - d / soft_px, 0.0f, 1.0f)
                                             : std::clamp(0.5f - d, 0.0f, 1.0f);
            if (coverage <= 0.0f)
                continue;
            // The paint gets the point in the shape's frame, so gradients turn and zoom with the
            // shape.
            blend(cx_ + px, cy_ + py, paint ? (*paint)(su, sv) : colour, coverage);
        }
    }
}

void ArtCanvas::blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    std::uint32_t& dst = pixels_[static_cast<std::size_t>(y * width_ + x)];
    float sa = c.a / 255.0f * coverage;
    float da = (dst >> 24) / 255.0f;
    float oa = sa + da * (1.0f - sa);
    // Both layers are fully transparent; leaving here avoids dividing by zero below.
    if (oa <= 0.0f) {
        dst = 0;
        return;
    }
    auto ch = [&](int shift, std::uint8_t s) {
        float d = static_cast<float>((dst >> shift) & 0xffu);
        // Straight alpha needs the weighted sum divided by the resulting alpha. Over an empty
        // pixel this returns the source colour undarkened; 200 at half alpha over an opaque 100
        // gives 150.
        float o = (s * sa + d * da * (1.0f - sa)) / oa;
        return static_cast<std::uint32_t>(std::clamp(std::lround(o), 0L, 255L));
    };
    // All three channels are worked out before dst is written, because ch reads the old pixel
    // through the reference.
    std::uint32_t r = ch(16, c.r), g = ch(8, c.g), b = ch(0, c.b);
    std::uint32_t a = static_cast<std::uint32_t>(std::lround(oa * 255.0f));
    dst = (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace kb::render

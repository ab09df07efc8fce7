// A shaking camera turns the world as a whole: the shaken frame of a busy tank screen is its still frame
// turned, within a pixel.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/headless/offscreen_renderer.h"
#include "support/busy_tank_field.h"

namespace kb {
namespace {

constexpr int kWidth = 640, kHeight = 360;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface as_argb(SDL_Surface* s) {
    return Surface(s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr);
}

Uint32 at(const SDL_Surface& s, int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch)[x];
}

/// Pixels of `a` whose colour lies outside the colours of `b` at most one pixel away (each channel
/// between their least and greatest, give or take `tolerance`): a picture drawn a pixel off, or smoothed
/// differently, passes; a missing, extra or wrongly coloured piece does not. With `marks`, each such pixel
/// is painted red there.
int pixels_not_within_a_pixel(const SDL_Surface& a, const SDL_Surface& b, int tolerance,
                              SDL_Surface* marks = nullptr) {
    int far = 0;
    for (int y = 0; y < a.h; ++y) {
        for (int x = 0; x < a.w; ++x) {
            int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int bx = x + dx, by = y + dy;
                    if (bx < 0 || by < 0 || bx >= b.w || by >= b.h)
                        continue;
                    const Uint32 v = at(b, bx, by);
                    for (int k = 0; k < 3; ++k) {
                        const int ch = static_cast<int>((v >> (8 * k)) & 0xff);
                        lo[k] = std::min(lo[k], ch);
                        hi[k] = std::max(hi[k], ch);
                    }
                }
            }
            const Uint32 v = at(a, x, y);
            bool inside = true;
            for (int k = 0; k < 3; ++k) {
                const int ch = static_cast<int>((v >> (8 * k)) & 0xff);
                inside = inside && ch >= lo[k] - tolerance && ch <= hi[k] + tolerance;
            }
            if (!inside) {
                ++far;
                if (marks)
                    reinterpret_cast<Uint32*>(static_cast<Uint8*>(marks->pixels) + y * marks->pitch)[x] =
                        0xffff0000u;
            }
        }
    }
    return far;
}

Surface draw_field(float turn, const std::string& name) {
    Engine engine;
    test::build_busy_tank_field(engine, kWidth, kHeight);
    engine.camera().rotation = turn;
    headless::OffscreenRenderer offscreen(kWidth, kHeight);
    offscreen.render(engine);
    // For a person to look at.
    std::filesystem::create_directories(KABLOOM_SCREENSHOT_DIR);
    offscreen.save_png(std::string(KABLOOM_SCREENSHOT_DIR) + "/" + name);
    return as_argb(offscreen.surface());
}

/// `still` turned clockwise on the screen by `degrees` about its centre, smoothly resampled: what a turned
/// camera shows of the world.
Surface turned(const SDL_Surface& still, float degrees) {
    Surface out(SDL_DuplicateSurface(const_cast<SDL_Surface*>(&still)));
    const double r = degrees * 3.14159265358979 / 180.0;
    const double cr = std::cos(r), sr = std::sin(r);
    const double cx = still.w / 2.0, cy = still.h / 2.0;
    for (int y = 0; y < still.h; ++y) {
        for (int x = 0; x < still.w; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double u = dx * cr + dy * sr + cx - 0.5, v = -dx * sr + dy * cr + cy - 0.5;
            const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
            const double fu = u - u0, fv = v - v0;
            double sum[3] = {0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const int su = std::clamp(u0 + (k & 1), 0, still.w - 1),
                          sv = std::clamp(v0 + (k >> 1), 0, still.h - 1);
                const double w = ((k & 1) ? fu : 1 - fu) * ((k >> 1) ? fv : 1 - fv);
                const Uint32 c = at(still, su, sv);
                for (int ch = 0; ch < 3; ++ch)
                    sum[ch] += w * ((c >> (8 * ch)) & 0xff);
            }
            Uint32 value = 0xff000000u;
            for (int ch = 0; ch < 3; ++ch)
                value |= static_cast<Uint32>(std::lround(sum[ch])) << (8 * ch);
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch)[x] = value;
        }
    }
    return out;
}

/// Paints black everything but the disc of the field in the middle (the side panels are not turned).
void keep_field(SDL_Surface& s) {
    const double radius = 0.45 * s.h;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (std::hypot(x + 0.5 - s.w / 2.0, y + 0.5 - s.h / 2.0) > radius)
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s.pixels) + y * s.pitch)[x] = 0xff000000u;
}

struct ShakeCase {
    const char* what;
    float turn;  // degrees
};

void PrintTo(const ShakeCase& c, std::ostream* os) {
    *os << c.what;
}

class ShakenFrameTest : public ::testing::TestWithParam<ShakeCase> {};

TEST_P(ShakenFrameTest, IsTheStillFrameTurnedWithinAPixel) {
    const ShakeCase& c = GetParam();
    const std::string name = "shaken_" + std::to_string(static_cast<int>(c.turn * 10.0f));
    Surface still = draw_field(0.0f, "shaken_still.png");
    Surface drawn = draw_field(c.turn, name + ".png");
    ASSERT_TRUE(still && drawn);
    Surface expected = turned(*still, c.turn);
    keep_field(*expected);
    keep_field(*drawn);
    // Shapes may lie a pixel off and edges be smoothed differently, both ways. Pictures resampled to a
    // size a pixel different from the still frame's leave a few of their thin lines further off (about
    // 1 % of the field; drawing every picture through a turned copy of its own left 3.5 %); a picture
    // missing or wrongly turned or mirrored is several times that.
    constexpr int kTolerance = 24;
    const double field = 3.14159265358979 * (0.45 * kHeight) * (0.45 * kHeight);
    const int most = static_cast<int>(0.02 * field);
    Surface marks(SDL_DuplicateSurface(drawn.get()));
    EXPECT_LE(pixels_not_within_a_pixel(*drawn, *expected, kTolerance, marks.get()), most) << c.what;
    EXPECT_LE(pixels_not_within_a_pixel(*expected, *drawn, kTolerance, marks.get()), most) << c.what;
    // Where they differ, for a person to look at.
    IMG_SavePNG(marks.get(), (std::string(KABLOOM_SCREENSHOT_DIR) + "/" + name + "_differences.png").c_str());
    // The comparison tells turns apart: the still frame is far from the turned one.
    keep_field(*still);
    EXPECT_GT(pixels_not_within_a_pixel(*still, *expected, kTolerance), 5 * most) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Turns, ShakenFrameTest,
                         ::testing::Values(ShakeCase{"a shake's turn", 1.5f},
                                           ShakeCase{"the other way", -1.0f},
                                           ShakeCase{"further than a shake", 4.0f}));

}  // namespace
}  // namespace kb

// A shaking camera turns the whole picture at once: the shaken frame of a busy tank screen matches, within
// a pixel, the frames recorded (data/) from a renderer that turned every picture by itself.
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

bool near(Uint32 a, Uint32 b, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

/// Pixels of `a` with no pixel of `b` of nearly the same colour at most one pixel away.
int pixels_not_within_a_pixel(const SDL_Surface& a, const SDL_Surface& b, int tolerance) {
    int far = 0;
    for (int y = 0; y < a.h; ++y) {
        for (int x = 0; x < a.w; ++x) {
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int bx = x + dx, by = y + dy;
                    found = bx >= 0 && by >= 0 && bx < b.w && by < b.h &&
                            near(at(a, x, y), at(b, bx, by), tolerance);
                }
            far += found ? 0 : 1;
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

struct ShakeCase {
    const char* what;
    float turn;  // degrees
    const char* recorded;
};

void PrintTo(const ShakeCase& c, std::ostream* os) {
    *os << c.what;
}

class ShakenFrameTest : public ::testing::TestWithParam<ShakeCase> {};

TEST_P(ShakenFrameTest, MatchesTheRecordedFrameWithinAPixel) {
    const ShakeCase& c = GetParam();
    Surface drawn = draw_field(c.turn, std::string("shaken_") + c.recorded);
    ASSERT_TRUE(drawn);
    Surface recorded(as_argb(IMG_Load((std::string(KABLOOM_TEST_DATA_DIR) + "/" + c.recorded).c_str())));
    ASSERT_TRUE(recorded) << IMG_GetError();
    ASSERT_EQ(recorded->w, kWidth);
    ASSERT_EQ(recorded->h, kHeight);
    // Colours may differ by resampling; shapes by at most a pixel, both ways.
    constexpr int kTolerance = 40;
    EXPECT_EQ(pixels_not_within_a_pixel(*drawn, *recorded, kTolerance), 0) << c.what;
    EXPECT_EQ(pixels_not_within_a_pixel(*recorded, *drawn, kTolerance), 0) << c.what;
    // The comparison tells turns apart: the still frame is far from a turned one.
    Surface still = draw_field(0.0f, "shaken_still.png");
    EXPECT_GT(pixels_not_within_a_pixel(*still, *recorded, kTolerance), kWidth * kHeight / 50) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Turns, ShakenFrameTest,
                         ::testing::Values(ShakeCase{"a shake's turn", 1.5f, "tank_field_turned_1_5.png"},
                                           ShakeCase{"the other way, further", -4.0f,
                                                     "tank_field_turned_-4.png"}));

}  // namespace
}  // namespace kb

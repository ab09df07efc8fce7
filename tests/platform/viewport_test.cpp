/*
 * Checks the two steps that place a game screen on a surface. landscape_screen picks the screen's
 * size from the surface's, and fit then scales and centres that screen and converts points in both
 * directions. Both tests run tables of sizes with results worked out by hand.
 */
#include "platform/core/viewport.h"

#include <gtest/gtest.h>

namespace kb {
namespace {

TEST(Viewport, LandscapeScreenKeepsWideSurfacesAndCutsTallOnesToFourByThree) {
    struct Case {
        int w, h;
        Viewport::Size screen;
    };
    // A surface narrower than 4:3 keeps its width and gets three quarters of it as height: 720
    // gives 540. For 1x1 that would round down to 0, so sizes are held at 1 or more.
    const Case cases[] = {
        {960, 540, {960, 540}},                              // wider than 4:3: all of it
        {1280, 720, {1280, 720}}, {1024, 768, {1024, 768}},  // exactly 4:3
        {1600, 500, {1600, 500}}, {720, 1280, {720, 540}},   // portrait: full width, a 4:3 band
        {800, 800, {800, 600}},                              // square
        {1, 1, {1, 1}},           {0, -5, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Viewport::landscape_screen(c.w, c.h), c.screen) << c.w << "x" << c.h;
}

TEST(Viewport, FitCentresTheScreenAndMapsPointsBothWays) {
    struct Case {
        const char* what;
        int screen_w, screen_h, surface_w, surface_h;
        float x, y, scale;
    };
    // The smaller of the two ratios sets the scale. For 960x540 on 480x800 they are 0.5 and about
    // 1.48, so the screen becomes 480x270 and y is (800 - 270) / 2 = 265.
    const Case cases[] = {
        {"same size", 960, 540, 960, 540, 0, 0, 1},
        {"portrait window, band across the middle", 720, 540, 720, 1280, 0, 370, 1},
        {"the same layout after a resize to a taller window", 960, 540, 480, 800, 0, 265, 0.5f},
        {"a wider window: bars at the sides", 960, 540, 1920, 540, 480, 0, 1},
        {"scaled up", 640, 360, 1280, 720, 0, 0, 2},
    };
    for (const Case& c : cases) {
        const Viewport v = Viewport::fit(c.screen_w, c.screen_h, c.surface_w, c.surface_h);
        EXPECT_FLOAT_EQ(v.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(v.y, c.y) << c.what;
        EXPECT_FLOAT_EQ(v.scale, c.scale) << c.what;
        // The screen's corners land inside the surface, and points come back where they started.
        const Vec2 far = v.to_surface({static_cast<float>(c.screen_w), static_cast<float>(c.screen_h)});
        EXPECT_LE(far.x, static_cast<float>(c.surface_w)) << c.what;
        EXPECT_LE(far.y, static_cast<float>(c.surface_h)) << c.what;
        const Vec2 p = v.to_screen(v.to_surface({100.0f, 50.0f}));
        EXPECT_NEAR(p.x, 100.0f, 1e-3) << c.what;
        EXPECT_NEAR(p.y, 50.0f, 1e-3) << c.what;
        // Equal sizes are what counts: the 640x360 row covers its 1280x720 surface at scale 2 and
        // still expects false.
        EXPECT_EQ(v.fills_surface(), c.screen_w == c.surface_w && c.screen_h == c.surface_h) << c.what;
    }
    // A point in the bar above the band is above the screen.
    EXPECT_LT(Viewport::fit(720, 540, 720, 1280).to_screen({360, 100}).y, 0.0f);
}

}  // namespace
}  // namespace kb

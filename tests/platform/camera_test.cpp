/*
 * Converts between screen pixels and world units through the camera's position, zoom and rotation,
 * checking each case in both directions. Pixels count from the top left with y down, while world y
 * points up.
 */
#include "platform/core/camera.h"

#include <gtest/gtest.h>

namespace kb {
namespace {

struct CameraCase {
    const char* what;
    Vec3 position;
    float half_height;
    float rotation;
    Vec2 pixel;
    Vec2 world;
};

class CameraTest : public ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraTest, ScreenToWorldAndBack) {
    const CameraCase& c = GetParam();
    Screen screen;  // 960 x 540
    Camera cam;
    cam.position = c.position;
    cam.half_height = c.half_height;
    cam.rotation = c.rotation;
    Vec2 w = cam.screen_to_world(c.pixel, screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-4) << c.what;
    EXPECT_NEAR(w.y, c.world.y, 1e-4) << c.what;
    Vec2 p = cam.world_to_screen(c.world, screen);
    EXPECT_NEAR(p.x, c.pixel.x, 1e-3) << c.what;
    EXPECT_NEAR(p.y, c.pixel.y, 1e-3) << c.what;
}

// On a 960 x 540 screen a half height of 5 gives a half width of 5 * 960 / 540, about 8.89. In the
// zoomed case the top middle pixel is at y = 2 + 10 = 12. A quarter turn makes the top of the
// screen face world -x.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraTest,
    ::testing::Values(CameraCase{"centre", {0, 0, -10}, 5, 0, {480, 270}, {0, 0}},
                      CameraCase{"top left", {0, 0, -10}, 5, 0, {0, 0}, {-5.0f * 960 / 540, 5}},
                      CameraCase{"bottom right", {0, 0, -10}, 5, 0, {960, 540}, {5.0f * 960 / 540, -5}},
                      CameraCase{"moved and zoomed", {3, 2, -10}, 10, 0, {480, 0}, {3, 12}},
                      CameraCase{"turned a quarter", {0, 0, -10}, 5, 90, {480, 0}, {-5, 0}}));

TEST(CameraUnitsTest, UnitsPerPixelAndHalfWidth) {
    Screen screen;
    Camera cam;
    cam.half_height = 6.75f;
    // One pixel is 13.5 / 540 = 0.025 units, so half the width is 480 * 0.025 = 12.
    EXPECT_FLOAT_EQ(cam.units_per_pixel(screen), 13.5f / 540.0f);
    EXPECT_FLOAT_EQ(cam.half_width(screen), 12.0f);
}

}  // namespace
}  // namespace kb

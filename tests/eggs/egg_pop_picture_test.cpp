// The pop of a matched group as a player sees it: drawn larger than the egg it replaces, and bold.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "egg_test_support.h"
#include "eggs/egg_templates.h"
#include "platform/headless/offscreen_renderer.h"
#include "support/window_shapes.h"

namespace kb::eggs::test {
namespace {

bool bright(SDL_Color c) {
    return c.r > 200 && c.g > 200 && c.b > 150;
}

using kb::test::Shape;

class EggPopPicture : public ::testing::TestWithParam<Shape> {};

/// On a landscape window and on a portrait one (its screen letterboxed in the middle).
TEST_P(EggPopPicture, APopReachesPastTheEggItReplacesAndFillsMuchOfIt) {
    EggWorld w;
    kb::test::take_shape(w.engine, GetParam());
    w.open("GamePlay");
    w.layout({{{12, 6}, 3}, {{12, 8}, 3}, {{12, 0}, 7}});
    w.load_colour(3);
    ASSERT_TRUE(w.shoot({7.0f, 20.0f}));
    w.step(1);
    std::vector<GameObject*> pops;
    for (GameObject* o : w.engine.objects()) {
        if (o->name() == "ball_boom" && !o->is_destroyed())
            pops.push_back(o);
    }
    ASSERT_EQ(pops.size(), 3u);

    headless::OffscreenRenderer offscreen(1, 1);
    std::filesystem::create_directories(KABLOOM_SCREENSHOT_DIR);
    // Half way through its life (a sixth of a second), the pop still reads at a glance.
    w.step(9);
    offscreen.render(w.engine);
    offscreen.save_png(std::string(KABLOOM_SCREENSHOT_DIR) + "/egg_pop_" + kb::test::shape_name(GetParam()) +
                       ".png");

    // The egg as drawn: its picture's egg shape spans most of its cell.
    const Viewport view = w.engine.viewport();
    const Vec2 c = view.to_surface(w.engine.world_to_screen(pops[0]->position().xy()));
    const float egg_radius = (view.to_surface(w.engine.world_to_screen(pops[0]->position().xy() +
                                                                       Vec2{kEggDrawSize * 0.46f, 0.0f})) -
                              c)
                                 .x;
    ASSERT_GT(egg_radius, 4.0f);
    int inside = 0, inside_bright = 0, beyond_bright = 0;
    const int reach = static_cast<int>(egg_radius * 1.8f);
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const float d = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
            const bool lit = bright(offscreen.pixel(static_cast<int>(c.x) + dx, static_cast<int>(c.y) + dy));
            if (d <= egg_radius) {
                ++inside;
                inside_bright += lit;
            } else if (d >= egg_radius * 1.2f && d <= egg_radius * 1.8f) {
                beyond_bright += lit;
            }
        }
    }
    EXPECT_GT(inside_bright, inside / 4) << "the pop is bold where the egg was";
    EXPECT_GT(beyond_bright, inside / 10) << "the pop bursts out past the egg";
}

INSTANTIATE_TEST_SUITE_P(Shapes, EggPopPicture, kb::test::window_shapes(), kb::test::shape_test_name);

}  // namespace
}  // namespace kb::eggs::test

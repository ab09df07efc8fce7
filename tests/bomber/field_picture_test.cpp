// What a player sees of the field: flames drawn where the rules put them, and floor that reads as floor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <SDL.h>

#include "bomber_fixture.h"
#include "platform/headless/offscreen_renderer.h"
#include "support/window_shapes.h"

namespace kb::bomber::testing {
namespace {

bool flame_colour(SDL_Color c) {
    // Orange to white flame; the floor is green and the pillars grey-blue.
    return c.r > 200 && c.g > 80 && c.r >= c.b + 40;
}

using kb::test::Shape;

/// The round drawn on a landscape window and on a portrait one (its screen letterboxed in the middle).
class FieldPicture : public BomberTest, public ::testing::WithParamInterface<Shape> {
  protected:
    FieldPicture() { kb::test::take_shape(engine, GetParam()); }
    /// The frame drawn offscreen, also written to the test output folder as `what`_WxH.png.
    void draw(const std::string& what) {
        offscreen.render(engine);
        std::filesystem::create_directories(KABLOOM_SCREENSHOT_DIR);
        EXPECT_TRUE(offscreen.save_png(std::string(KABLOOM_SCREENSHOT_DIR) + "/" + what + "_" +
                                       kb::test::shape_name(GetParam()) + ".png"));
    }
    SDL_Color at_world(float x, float y) {
        const Vec2 p = engine.viewport().to_surface(engine.world_to_screen({x, y}));
        return offscreen.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    headless::OffscreenRenderer offscreen{1, 1};
};

TEST_P(FieldPicture, TheFourTipsJoinTheCentreCrossAndEndInsideTheirCells) {
    load_round(1);
    clear_field();
    begin_play();
    place_player(1, 1);
    manager().bom_dai = 1;  // every ray is one tip, as at the start of a round
    step(1);
    engine.instantiate("Prefab_all/bomb_bomber", Vec3{7.0f, 5.0f, 1.0f}, 0.0f);
    manager().bomb_count += 1;
    run(3.02f);
    ASSERT_EQ(engine.find_all_with_tag("explo").size(), 5u) << "a middle flame and four tips";
    draw("bomber_explosion");

    struct Ray {
        const char* direction;
        float dx, dy;
    };
    for (const Ray& r : {Ray{"up", 0, 1}, Ray{"down", 0, -1}, Ray{"right", 1, 0}, Ray{"left", -1, 0}}) {
        // Along the ray, from the bomb's cell through the joint into the tip: flame all the way.
        for (float d : {0.0f, 0.3f, 0.5f, 0.6f, 0.75f, 0.9f, 1.0f, 1.15f}) {
            EXPECT_TRUE(flame_colour(at_world(7.0f + r.dx * d, 5.0f + r.dy * d)))
                << r.direction << " ray: no flame " << d << " cells out";
        }
        // The tip is a flame along its ray, narrower than its cell: its sides show the floor.
        for (float side : {-0.46f, 0.46f}) {
            EXPECT_FALSE(flame_colour(at_world(7.0f + r.dx + r.dy * side, 5.0f + r.dy + r.dx * side)))
                << r.direction << " tip spreads sideways";
        }
        // And it ends before the next cell.
        EXPECT_FALSE(flame_colour(at_world(7.0f + r.dx * 1.6f, 5.0f + r.dy * 1.6f)))
            << r.direction << " tip runs past its cell";
    }
}

TEST_P(FieldPicture, ABombOnTheCellOfABurntBrickShowsFloorAroundIt) {
    load_round(1);
    clear_field();
    begin_play();
    place_player(1, 1);
    manager().bom_dai = 1;
    step(1);
    make_brick(7, 5, tile::brick);
    step(1);
    // A bomb beside the brick burns it; a second bomb put on its cell makes the cell solid again, and the
    // tile shows its picture under the bomb.
    engine.instantiate("Prefab_all/bomb_bomber", Vec3{6.0f, 5.0f, 1.0f}, 0.0f);
    manager().bomb_count += 1;
    run(3.7f);
    ASSERT_FALSE(tile(7, 5).active_self()) << "the brick burnt";
    engine.instantiate("Prefab_all/bomb_bomber", Vec3{7.0f, 5.0f, 1.0f}, 0.0f);
    manager().bomb_count += 1;
    step(2);
    ASSERT_TRUE(tile(7, 5).active_self()) << "the bomb's cell shows its tile";
    draw("bomber_bomb_on_burnt_brick");

    const SDL_Color floor = at_world(9.0f, 5.0f);  // open floor two cells on
    for (float dx : {-0.42f, 0.42f}) {
        for (float dy : {-0.42f, 0.42f}) {
            const SDL_Color c = at_world(7.0f + dx, 5.0f + dy);  // the cell's corners, beside the bomb
            EXPECT_LE(std::abs(c.r - floor.r) + std::abs(c.g - floor.g) + std::abs(c.b - floor.b), 12)
                << "corner " << dx << ", " << dy << " is (" << int(c.r) << ", " << int(c.g) << ", "
                << int(c.b) << "), the floor (" << int(floor.r) << ", " << int(floor.g) << ", "
                << int(floor.b) << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, FieldPicture, kb::test::window_shapes(), kb::test::shape_test_name);

}  // namespace
}  // namespace kb::bomber::testing

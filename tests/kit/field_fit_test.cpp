#include "kit/field_fit.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/board.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"

namespace kb::kit {
namespace {

// A field of 10 by 5 units that the rule shows at 54 pixels a unit in the middle of a 960 by 540 screen:
// 540 by 270 pixels, from (210, 135) to (750, 405).
constexpr FieldBounds kField{{0.0f, 0.0f}, {10.0f, 5.0f}};

class FieldFitTest : public ::testing::Test {
  protected:
    FieldFitTest() {
        engine.screen().width = 960;
        engine.screen().height = 540;
        rule.half_height = 5.0f;
        rule.position = {5.0f, 2.5f, -10.0f};
        canvas = &make_canvas(engine, "Canvas");
    }

    /// A picture element whose top left corner is (x, y) on the screen.
    GameObject& control(const char* name, float x, float y, float w, float h) {
        GameObject& o = make_rect(engine, name, canvas, {x + w / 2 - 480.0f, 270.0f - y - h / 2}, {w, h});
        o.add_sprite(ui_art::kSheet, 0);
        return o;
    }

    Engine engine;
    Camera rule;
    GameObject* canvas = nullptr;
};

TEST_F(FieldFitTest, TheFieldKeepsTheRulesPlaceOrMovesOrShrinksIntoTheRoomLeft) {
    const struct {
        const char* what;
        std::vector<PixelRect> controls;
        float half_height;
        float x, y;  // camera centre
    } cases[] = {
        {"nothing in the way", {}, 5.0f, 5.0f, 2.5f},
        {"controls beside it", {{0, 0, 200, 540}, {760, 300, 200, 240}}, 5.0f, 5.0f, 2.5f},
        // Moved right until it clears the control: its left edge at 260 is 50 pixels right of 210.
        {"a control over its left end", {{0, 0, 260, 540}}, 5.0f, 5.0f - 50.0f / 54.0f, 2.5f},
        // 360 pixels of room for 10 units: 36 pixels a unit, centred between the two.
        {"too little room between two", {{0, 0, 300, 540}, {660, 0, 300, 540}}, 7.5f, 5.0f, 2.5f},
        // A top bar: the field goes down by the 40 pixels it covered.
        {"a bar over its top", {{0, 0, 960, 175}}, 5.0f, 5.0f, 2.5f + 40.0f / 54.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(fit_field(engine, rule, kField, c.controls));
        EXPECT_NEAR(engine.camera().half_height, c.half_height, 1e-3f);
        EXPECT_NEAR(engine.camera().position.x, c.x, 1e-3f);
        EXPECT_NEAR(engine.camera().position.y, c.y, 1e-3f);
        const PixelRect shown = field_rect(engine, engine.camera(), kField);
        EXPECT_TRUE(shown.x >= -0.01f && shown.y >= -0.01f && shown.x + shown.w <= 960.01f &&
                    shown.y + shown.h <= 540.01f);
        for (const PixelRect& r : c.controls)
            EXPECT_FALSE(shown.meets(r));
    }
}

TEST_F(FieldFitTest, WhenTheFieldFitsNowhereTheRulesCameraStays) {
    engine.camera().half_height = 9.0f;
    EXPECT_FALSE(fit_field(engine, rule, kField, {{0, 0, 960, 540}}));
    EXPECT_FLOAT_EQ(engine.camera().half_height, 5.0f);
    EXPECT_FLOAT_EQ(engine.camera().position.x, 5.0f);
}

TEST_F(FieldFitTest, ShownPicturesAndLabelsAreControlsButBoardsAndInvisibleAreasAreNot) {
    control("pad", 0, 300, 240, 240);
    control("hidden", 700, 0, 260, 540).set_active(false);
    control("touch_area", 700, 0, 260, 540).sprite()->color.a = 0.0f;
    GameObject& board = control("board", 100, 50, 760, 440);
    board.ui()->layer = kBoardLayer;
    control("board_button", 400, 200, 100, 50).set_parent(&board, false);
    // A blank counter is a control too: its number comes after the layout.
    GameObject& counter = make_label(engine, "counter", canvas, {0, 0}, {10, 10}, "", 20);
    set_rect(counter, {760.0f + 50.0f - 480.0f, 270.0f - 20.0f - 20.0f}, {100.0f, 40.0f});

    const std::vector<PixelRect> rects = control_rects(engine);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_FLOAT_EQ(rects[0].x, 0.0f);
    EXPECT_FLOAT_EQ(rects[0].y, 300.0f);
    EXPECT_FLOAT_EQ(rects[0].w, 240.0f);
    EXPECT_FLOAT_EQ(rects[1].x, 760.0f);
    EXPECT_FLOAT_EQ(rects[1].y, 20.0f);

    // The pad covers the field's lower left corner: the field moves right of it, 30 pixels.
    EXPECT_TRUE(fit_field(engine, rule, kField));
    EXPECT_NEAR(engine.camera().position.x, 5.0f - 30.0f / 54.0f, 1e-3f);
    EXPECT_FLOAT_EQ(engine.camera().half_height, 5.0f);
}

}  // namespace
}  // namespace kb::kit

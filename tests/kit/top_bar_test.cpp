/*
 * Checks how a list of items becomes a row of objects on a canvas. Data runs one way:
 * `round_top_bar` turns a screen size and a bar description into items, `build_top_bar` makes one
 * object per item, and `place_top_bar` moves and resizes objects that already exist. The fixture
 * registers the templates before a test builds anything, because items refer to them by key. Press
 * callbacks append to `clicks`, so the tests see both which buttons answered and in what order.
 */
#include "kit/top_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "kit/canvas_templates.h"
#include "kit/widgets.h"
#include "kit_test_tap.h"
#include "platform/core/engine.h"

namespace kb::kit {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class TopBarTest : public ::testing::Test {
  protected:
    TopBarTest() {
        engine.screen().width = 960;
        engine.screen().height = 540;
        register_canvas_templates(engine);
    }
    void tap(const GameObject& o) { test::tap(engine, o, kDt); }
    // `what` is captured by value because the callback runs on a later tap, long after the
    // argument is gone.
    std::function<void()> note(std::string what) {
        return [this, what] { clicks.push_back(what); };
    }

    Engine engine;
    std::vector<std::string> clicks;
};

// The first two items name their template by position; the last two leave it out, and their icon
// or text decides the picture: an icon gives the icon sheet, a text alone gives the blue button.
// Items without an anchor are expected at `kCentre`.
TEST_F(TopBarTest, BuildsCopiesAndPiecesInPlaceWithTheirLookTextAndPress) {
    GameObject& canvas = make_canvas(engine, "Canvas");
    Ref<GameObject> kept;
    const std::vector<GameObject*> built = build_top_bar(
        engine, &canvas,
        {{"sound", kIconButtonTemplate, {-100.0f, 200.0f}, {40.0f, 40.0f}, 1, "", 0, note("sound"), &kept},
         {"level", kLabelTemplate, {0.0f, 200.0f}, {80.0f, 40.0f}, -1, "level 1", 17},
         {.name = "pause",
          .position = {-60.0f, -45.0f},
          .size = {70.0f, 70.0f},
          .icon = 4,
          .pressed = note("pause"),
          .anchor = kTopRight},
         {.name = "menu",
          .position = {-170.0f, -45.0f},
          .size = {120.0f, 56.0f},
          .text = "Menu",
          .font = 20,
          .pressed = note("menu"),
          .anchor = kTopRight}});
    // An assertion, not an expectation, because the loop below indexes `built` once per case.
    ASSERT_EQ(built.size(), 4u);
    struct Case {
        const char* name;
        const char* sheet;  // null: no picture
        int index;
        const char* text;  // null: no label
        int font;
        Vec2 anchor, position, size;
    } cases[] = {
        {"sound", ui_art::kIconSheet, 1, nullptr, 0, kCentre, {-100.0f, 200.0f}, {40.0f, 40.0f}},
        {"level", nullptr, 0, "level 1", 17, kCentre, {0.0f, 200.0f}, {80.0f, 40.0f}},
        {"pause", ui_art::kIconSheet, 4, nullptr, 0, kTopRight, {-60.0f, -45.0f}, {70.0f, 70.0f}},
        {"menu",
         ui_art::kSheet,
         ui_art::button_blue,
         "Menu",
         20,
         kTopRight,
         {-170.0f, -45.0f},
         {120.0f, 56.0f}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        GameObject* o = built[i];
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->name(), c.name);
        EXPECT_EQ(o->parent(), &canvas);
        // The plain label has a button as well; it just has no press callback.
        ASSERT_NE(o->button(), nullptr);
        if (c.sheet) {
            ASSERT_NE(o->sprite(), nullptr);
            EXPECT_EQ(o->sprite()->sheet, c.sheet);
            EXPECT_EQ(o->sprite()->index, c.index);
        } else {
            // The icon of "level" is -1, which must leave the object without a sprite rather than
            // with an empty one.
            EXPECT_EQ(o->sprite(), nullptr);
        }
        if (c.text) {
            ASSERT_NE(label_of(*o), nullptr);
            EXPECT_EQ(label_of(*o)->text, c.text);
            EXPECT_EQ(label_of(*o)->font_size, c.font);
        }
        EXPECT_EQ(o->ui()->anchor, c.anchor);
        EXPECT_EQ(o->ui()->anchored_position, c.position);
        EXPECT_EQ(o->ui()->size, c.size);
    }
    // "sound" passed the address of `kept` as its last member, and the build fills it with the
    // object made.
    EXPECT_EQ(kept.get(), built[0]);

    engine.frame(kDt);
    // Four taps give three notes, since "level" has no press.
    for (GameObject* o : built)
        tap(*o);
    EXPECT_EQ(clicks, (std::vector<std::string>{"sound", "pause", "menu"}));
}

// The bar ends at the first template that cannot be found. The failed item leaves a null as the
// last entry, so a caller can tell a stopped bar from a short one, and the item behind it is
// neither created nor written to its field.
TEST_F(TopBarTest, AMissingTemplateStopsTheBarThere) {
    Ref<GameObject> after;
    const std::vector<GameObject*> built =
        build_top_bar(engine, nullptr,
                      {{"first", kLabelTemplate, {}, {10.0f, 10.0f}},
                       {"lost", "Prefabs/nowhere", {}, {10.0f, 10.0f}},
                       {"after", kLabelTemplate, {}, {10.0f, 10.0f}, -1, "", 0, {}, &after}});
    ASSERT_EQ(built.size(), 2u);
    EXPECT_NE(built[0], nullptr);
    EXPECT_EQ(built[1], nullptr);
    EXPECT_EQ(engine.find_any("after"), nullptr);
    EXPECT_EQ(after.get(), nullptr);
}

TEST_F(TopBarTest, PlacingAgainGivesEveryItemItsNewRectAndFontAndKeepsItsTextAndPress) {
    GameObject& canvas = make_canvas(engine, "Canvas");
    Ref<GameObject> level;
    const RoundTopBar bar{.settings = note("settings"), .counters = {{"level_txt", "level 4", &level}}};
    build_top_bar(engine, &canvas, round_top_bar(960.0f, 540.0f, bar));
    // The text now differs from the "level 4" in `bar`, so a placement that copied the item's text
    // again would show up below.
    set_text(level.get(), "level 5");

    // The bar worked out again for a 720 x 540 screen, then for 1920 x 1080.
    for (const auto& [w, h] : {std::pair{720.0f, 540.0f}, std::pair{1920.0f, 1080.0f}}) {
        const std::vector<TopBarItem> items = round_top_bar(w, h, bar);
        place_top_bar(engine, &canvas, items);
        for (const TopBarItem& item : items) {
            // Items and objects are matched by name here, so names must be unique under the
            // canvas.
            GameObject* o = canvas.find_child(item.name);
            ASSERT_NE(o, nullptr) << item.name;
            EXPECT_EQ(o->ui()->anchored_position, item.position) << item.name << " at " << w;
            EXPECT_EQ(o->ui()->size, item.size) << item.name;
        }
        // The font follows the height alone: 540 gives floor(17.28) = 17 for the 720 wide screen,
        // 1080 gives floor(34.56) = 34.
        EXPECT_EQ(label_of(*level.get())->font_size, static_cast<int>(std::floor(0.4f * 0.08f * h)));
    }
    EXPECT_EQ(label_of(*level.get())->text, "level 5") << "the text the game wrote stays";
    engine.frame(kDt);
    tap(*canvas.find_child("go_setting"));
    EXPECT_EQ(clicks, (std::vector<std::string>{"settings"})) << "the press stays";
}

TEST_F(TopBarTest, TheRoundBarLiesAlongTheTopEdgeButtonsRightAndCountersLeft) {
    // u = 0.08 x 540 = 43.2 px; the row's centre 270 - 21.6 above the middle; texts floor(17.28).
    Ref<GameObject> sound;
    const std::vector<TopBarItem> items = round_top_bar(
        960.0f, 540.0f,
        {.sound_field = &sound, .counters = {{"level_txt", "level"}, {"score", "0"}, {"time", "0:00"}}});
    // Positions are centres measured from the middle of the screen. On the right they lie 3u and
    // 1.5u in from the edge at 480. On the left they start from -432 and lie 1u, 2.4u, 4.1u, 6.3u
    // and 8.5u further in; counters are 2u wide, so 2.2u between their centres leaves a gap of
    // 0.2u.
    struct Case {
        const char* name;
        std::string_view from;
        float x, width;
        int icon;
        const char* text;
    } cases[] = {
        {"sound_Btn", kIconButtonTemplate, 480.0f - 129.6f, 43.2f, 0, ""},
        {"go_setting", kIconButtonTemplate, 480.0f - 64.8f, 43.2f, 4, ""},
        {"go_big", kButtonTemplate, -432.0f + 43.2f, 43.2f, 2, ""},
        {"go_small", kButtonTemplate, -432.0f + 103.68f, 43.2f, 3, ""},
        {"level_txt", kLabelTemplate, -432.0f + 177.12f, 86.4f, -1, "level"},
        {"score", kLabelTemplate, -432.0f + 272.16f, 86.4f, -1, "0"},
        {"time", kLabelTemplate, -432.0f + 367.2f, 86.4f, -1, "0:00"},
    };
    ASSERT_EQ(items.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const TopBarItem& item = items[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(item.name, c.name);
        EXPECT_EQ(item.from, c.from);
        // The tolerance absorbs float rounding in products such as 0.08 x 540.
        EXPECT_NEAR(item.position.x, c.x, 1e-3);
        EXPECT_NEAR(item.position.y, 248.4f, 1e-3);
        EXPECT_NEAR(item.size.x, c.width, 1e-3);
        EXPECT_NEAR(item.size.y, 43.2f, 1e-3);
        EXPECT_EQ(item.icon, c.icon);
        EXPECT_EQ(item.text, c.text);
        EXPECT_EQ(item.font, 17);
    }
    // The field's address must travel through the item unchanged, or the build would fill the
    // wrong reference.
    EXPECT_EQ(items[0].field, &sound);
}

}  // namespace
}  // namespace kb::kit

/*
 * Checks the level select in a simulated program: the stored counts and the session's game decide
 * how many numbered buttons appear, where they stand and what a press starts. LevelSelect stores
 * the counts, passes through Home, names the game and opens the menu; the tests then read the
 * laid-out buttons, or queue input and step the engine before looking again. Sizes follow a unit
 * of 0.18 times the screen height, 97.2 pixels at the default 540.
 */
#include "session/generate_buttons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "session/scroll_view.h"
#include "session_test_support.h"

namespace kb::session {
namespace {

using test::session;
using test::tap;
using test::text_of;

/// A world on the level select for `kind_game`, with the stored levels given.
struct LevelSelect {
    // Height comes before width here but after it in prepare_program, so `500, 800` gives a screen
    // 800 wide and 500 high. An empty optional leaves its key unset, which is a different start
    // from a stored 0.
    LevelSelect(const char* kind_game, std::optional<int> level, std::optional<int> max_level_bomb,
                int height = 540, int width = 960) {
        test::prepare_program(world, width, height);
        if (level)
            world.prefs().set_int("level", *level);
        if (max_level_bomb)
            world.prefs().set_int("max_level_bomb", *max_level_bomb);
        world.engine.load_scene_now("Home");
        world.step();
        // The game has to be named before the menu loads, because the number of buttons and the
        // counter a press changes follow from it.
        session().kind_game = kind_game;
        world.engine.load_scene_now("Bando_Menu");
        world.step();
    }
    /// The level buttons that were made, by number (index 0 unused).
    std::vector<GameObject*> buttons() {
        std::vector<GameObject*> out(1, nullptr);
        GameObject* panel = world.engine.find_any("ParentPanel");
        // Counts up until a number is missing, so a gap would end the list early. Rows scrolled
        // out of view are inactive but still found, and without a panel only the unused entry is
        // returned.
        for (int k = 1;; ++k) {
            GameObject* b = panel ? panel->find_child("btn_level_" + std::to_string(k)) : nullptr;
            if (!b)
                break;
            out.push_back(b);
        }
        return out;
    }
    ScrollView& scroll() { return *world.engine.find_any("Scroll_View")->get<ScrollView>(); }
    UiRect& rect(const char* name) { return *world.engine.find_any(name)->ui(); }

    kb::test::TestWorld world;
};

TEST(LevelSelectGrid, AFreshDeviceShowsTheSingleButtonOneForEitherGame) {
    for (const char* kind : {"tank", "bomber", "wheelzo", ""}) {
        SCOPED_TRACE(kind);
        LevelSelect s(kind, std::nullopt, std::nullopt);
        auto buttons = s.buttons();
        ASSERT_EQ(buttons.size(), 2u);
        const float a = 0.18f * 540;
        EXPECT_EQ(text_of(s.world.engine, "btn_level_1"), "1");
        EXPECT_NEAR(buttons[1]->ui()->anchored_position.x, -1.98f * a, 1e-3);
        EXPECT_NEAR(buttons[1]->ui()->anchored_position.y, 0.5f * a, 1e-3);  // f - 0.5 a with f = a
        EXPECT_TRUE(buttons[1]->active_in_hierarchy());
        // The panel is one unit higher than its rows: (1 + 1) * 97.2 = 194.4.
        EXPECT_NEAR(s.rect("ParentPanel").size.y, 2 * a, 1e-3);
    }
}

TEST(LevelSelectGrid, NineTankLevelsMakeThreeRowsOfFourFourAndOne) {
    LevelSelect s("tank", 9, 2);
    const float a = 0.18f * 540;
    auto buttons = s.buttons();
    ASSERT_EQ(buttons.size(), 10u);
    // Half the panel's height: three rows plus one unit make 4a, so the row centres lie at 1.5a,
    // 0.5a and -0.5a, which is 145.8, 48.6 and -48.6.
    const float f = 2 * a;
    // Columns are 1.32a apart and buttons 1.2a wide, leaving 0.12a, about 11.7 pixels, between
    // neighbours.
    const float xs[] = {-1.98f * a, -0.66f * a, 0.66f * a, 1.98f * a};
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        // Numbers start at 1, so one is taken off before dividing: button 9 gives row 2, column 0,
        // and stands alone in the last row.
        const int row = (k - 1) / 4;
        EXPECT_NEAR(buttons[k]->ui()->anchored_position.x, xs[(k - 1) % 4], 1e-3);
        EXPECT_NEAR(buttons[k]->ui()->anchored_position.y, f - a * row - 0.5f * a, 1e-3);
        EXPECT_NEAR(buttons[k]->ui()->size.x, 1.2f * a, 1e-3);
        EXPECT_NEAR(buttons[k]->ui()->size.y, 0.9f * a, 1e-3);
        EXPECT_EQ(label_of(*buttons[k])->text, std::to_string(k));
        EXPECT_TRUE(buttons[k]->active_in_hierarchy()) << "all rows fit in the view";
    }
    EXPECT_NEAR(s.rect("ParentPanel").size.y, 4 * a, 1e-3);
    EXPECT_NEAR(s.rect("ParentPanel").size.x, 6.6f * a, 1e-3);
    EXPECT_NEAR(s.rect("ParentPanel").anchored_position.y, f, 1e-3);
}

TEST(LevelSelectGrid, OnA500PixelHighScreenTheUnitIsNinety) {
    LevelSelect s("tank", 3, std::nullopt, 500, 800);
    auto buttons = s.buttons();
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_FLOAT_EQ(buttons[1]->ui()->size.x, 108.0f);
    EXPECT_FLOAT_EQ(buttons[1]->ui()->size.y, 81.0f);
    EXPECT_EQ(label_of(*buttons[1])->font_size, 36);
    EXPECT_FLOAT_EQ(s.rect("Scroll_View").size.x, 800.0f);
    EXPECT_FLOAT_EQ(s.rect("Scroll_View").size.y, 360.0f);
    EXPECT_FLOAT_EQ(s.rect("Scroll_View").anchored_position.y, -50.0f);

    GameObject* title = s.world.engine.find("Text unit");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->parent(), s.world.engine.find("Default_Group"));
    EXPECT_EQ(label_of(*title)->text, "Select Level");
    EXPECT_EQ(label_of(*title)->font_size, 50);
    EXPECT_FLOAT_EQ(title->ui()->size.x, 800.0f);
    EXPECT_FLOAT_EQ(title->ui()->size.y, 1000.0f);
    EXPECT_FLOAT_EQ(title->ui()->anchored_position.y, 200.0f);
}

TEST(LevelSelectGrid, TheGameIsToldByTheSessionAndAPressStartsThatLevel) {
    // Only tank takes its count from `level`; the other kinds here use `max_level_bomb`, so
    // wheelzo with 7 and 3 stored gets 3 buttons.
    struct Case {
        const char* kind;
        int level, max_level_bomb;
        int buttons;
        int press;
        const char* screen;
    } cases[] = {
        {"tank", 7, 2, 7, 5, "Bando_Play"},
        {"wheelzo", 7, 3, 3, 2, "bomber_Bando_Play"},
        {"bomber", 0, 6, 6, 6, "bomber_Bando_Play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        LevelSelect s(c.kind, c.level, c.max_level_bomb);
        EXPECT_EQ(s.buttons().size(), static_cast<std::size_t>(c.buttons + 1));
        // Read before the tap, since a press may write only the chosen game's counter and must
        // leave the other as it was.
        const int level_before = session().level;
        const int level_bomb_before = session().level_bomb;
        tap(s.world, "btn_level_" + std::to_string(c.press));
        EXPECT_TRUE(s.world.engine.log().contains("Button clicked = " + std::to_string(c.press)));
        EXPECT_EQ(s.world.engine.screen_name(), c.screen);
        const bool tank = std::string(c.kind) == "tank";
        EXPECT_EQ(session().level, tank ? c.press : level_before);
        EXPECT_EQ(session().level_bomb, tank ? level_bomb_before : c.press);
    }
}

TEST(LevelSelectGrid, ABadStoredLevelStillOffersLevelOne) {
    LevelSelect s("tank", -4, std::nullopt);
    EXPECT_EQ(s.buttons().size(), 2u);
}

// Scrolling
// ---------------------------------------------------------------------------------------------------------

TEST(LevelSelectScroll, TheWheelAndTheKeysScrollTheRowsWithinTheirEnds) {
    LevelSelect s("tank", 30, std::nullopt);  // 8 rows; the view holds 4
    const float a = 0.18f * 540;
    auto buttons = s.buttons();
    ASSERT_EQ(buttons.size(), 31u);
    // The first button of a row stands for the whole row, so row 4 is asked through button 17.
    auto row_shown = [&](int row) { return buttons[row * 4 + 1]->active_in_hierarchy(); };
    EXPECT_TRUE(row_shown(0));
    EXPECT_TRUE(row_shown(3));
    EXPECT_FALSE(row_shown(4));

    s.world.engine.input().queue(PointerEvent{PointerEventKind::move, 0, {480, 300}});
    s.world.engine.input().queue(WheelEvent{-1.0f});  // down one step: one row
    s.world.step();
    EXPECT_NEAR(s.scroll().offset() - s.scroll().offset_range().x, a, 1e-3);
    EXPECT_FALSE(row_shown(0));
    EXPECT_TRUE(row_shown(4));

    // Far more steps than there are rows, so the offset must stop at its upper end. There the last
    // four rows show: button 30 is in row (30 - 1) / 4 = 7, and row 3 has just gone.
    s.world.engine.input().queue(WheelEvent{-50.0f});
    s.world.step();
    EXPECT_FLOAT_EQ(s.scroll().offset(), s.scroll().offset_range().y);
    EXPECT_TRUE(buttons[30]->active_in_hierarchy());
    EXPECT_FALSE(row_shown(3));

    s.world.engine.input().queue(KeyEvent{"PageUp", true});
    s.world.step();
    s.world.engine.input().queue(KeyEvent{"PageUp", false});
    s.world.engine.input().queue(WheelEvent{50.0f});
    s.world.step();
    EXPECT_FLOAT_EQ(s.scroll().offset(), s.scroll().offset_range().x);
    EXPECT_TRUE(row_shown(0));
}

TEST(LevelSelectScroll, ADragMovesThePanelAndReleasesNoClick) {
    LevelSelect s("tank", 30, std::nullopt);
    const float a = 0.18f * 540;
    Engine& e = s.world.engine;
    const Vec2 start = e.screen_rect(*e.find("btn_level_6")).centre;
    const float before = s.scroll().offset();

    e.input().queue(PointerEvent{PointerEventKind::down, 0, start});
    s.world.step();
    // Four moves of half a unit carry the pointer 2a = 194.4 pixels towards smaller y, and the
    // offset grows by the same amount.
    for (int i = 1; i <= 4; ++i) {
        e.input().queue(PointerEvent{PointerEventKind::move, 0, {start.x, start.y - 0.5f * a * i}});
        s.world.step();
    }
    e.input().queue(PointerEvent{PointerEventKind::up, 0, {start.x, start.y - 2 * a}});
    s.world.step();

    EXPECT_NEAR(s.scroll().offset() - before, 2 * a, 1e-3);
    EXPECT_EQ(e.screen_name(), "Bando_Menu");
    // Two rows of travel bring button 14 to where 6 was pressed, so neither the button first
    // pressed nor the one now at that spot may count as clicked.
    EXPECT_FALSE(e.log().contains("Button clicked = 6"));
    EXPECT_FALSE(e.log().contains("Button clicked = 14"));

    // The next plain tap chooses again.
    tap(s.world, "btn_level_14");
    EXPECT_TRUE(e.log().contains("Button clicked = 14"));
    EXPECT_EQ(e.screen_name(), "Bando_Play");
}

}  // namespace
}  // namespace kb::session

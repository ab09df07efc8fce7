/*
 * Checks the game select by its layout and by where its rows lead. The fixture loads Home and then
 * home_bomb on a screen of 960 by 540; the tests compare the laid-out objects with a table, or
 * send a tap or a key and read the screen, the game and the mode that result. A tap on a row
 * leaves the screen, so the tests that try several controls load it again for the next one.
 */
#include "session/home_bomb.h"

#include <gtest/gtest.h>

#include "session_test_support.h"

namespace kb::session {
namespace {

using test::session;
using test::tap;
using test::text_of;

class GameSelect : public ::testing::Test {
  protected:
    void SetUp() override {
        test::prepare_program(world, 960, 540);
        world.engine.load_scene_now("Home");
        world.step();
        world.engine.load_scene_now("home_bomb");
        world.step();
    }
    kb::test::TestWorld world;
};

// Rows are 1.1 * 108 = 118.8 apart. A picture 108 wide centred at -59.4 ends at -5.4, and its
// text, 432 wide centred at 221.4, begins at 5.4, which leaves 10.8 between them.
TEST_F(GameSelect, BuildsTheThreeRowsFromA540PixelHighScreen) {
    // a = 54, b = 108, d = 21.
    struct Case {
        const char* name;
        Vec2 position, size;
        const char* text;  // null: no label text
        int font;
        bool left;
    } cases[] = {
        {"go_finish", {0, 0}, {960, 540}, nullptr, 0, false},
        {"go_lbl", {0, 226.8f}, {960, 108}, "Select Game", 42, false},
        {"go_tank_img", {-59.4f, 118.8f}, {108, 108}, nullptr, 0, false},
        {"go_tank", {221.4f, 118.8f}, {432, 108}, "Armorix", 21, true},
        {"go_1_player_img", {-59.4f, 0}, {108, 108}, nullptr, 0, false},
        {"go_1_player", {221.4f, 0}, {432, 108}, "Fuzelo\n1 Player", 21, true},
        {"go_2_player_img", {-59.4f, -118.8f}, {108, 108}, nullptr, 0, false},
        {"go_2_player", {221.4f, -118.8f}, {432, 108}, "Fuzelo 2 Players\nFighting with a friend", 21, true},
    };
    GameObject* parent = world.engine.find("Default_Parent");
    ASSERT_NE(parent, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = world.engine.find(c.name);
        ASSERT_NE(o, nullptr);
        // The positions are relative to this parent; under another one the same numbers could mean
        // another place.
        EXPECT_EQ(o->parent(), parent);
        EXPECT_NEAR(o->ui()->anchored_position.x, c.position.x, 1e-3);
        EXPECT_NEAR(o->ui()->anchored_position.y, c.position.y, 1e-3);
        EXPECT_NEAR(o->ui()->size.x, c.size.x, 1e-3);
        EXPECT_NEAR(o->ui()->size.y, c.size.y, 1e-3);
        if (c.text) {
            TextLabel* label = label_of(*o);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text, c.text);
            EXPECT_EQ(label->font_size, c.font);
            if (c.left) {
                EXPECT_EQ(label->halign, HAlign::left);
                EXPECT_EQ(label->valign, VAlign::middle);
            }
        }
    }
}

TEST_F(GameSelect, TheTankPictureAndTheTankTextBothStartTheTankGame) {
    for (const char* control : {"go_tank_img", "go_tank"}) {
        SCOPED_TRACE(control);
        world.engine.load_scene_now("home_bomb");
        world.step();
        // A value neither control sets, so that "tank" left by the first round cannot pass for the
        // result of the second.
        session().kind_game = "kabloom";
        tap(world, control);
        EXPECT_EQ(session().kind_game, "tank");
        EXPECT_EQ(world.engine.scene_name(), "Bando_Play");
        EXPECT_EQ(world.engine.screen_name(), "Bando_Play");
    }
}

TEST_F(GameSelect, TheRowsRecordTheChoiceAndOpenTheirGame) {
    struct Case {
        const char* control;
        const char* screen;
        const char* kind;
        const char* mode;
    } cases[] = {
        {"go_1_player_img", "bomber_Bando_Play", "bomber", "classic"},
        {"go_2_player", "multi_list_battle", "bomber_multi", ""},
        {"go_2_player_img", "multi_list_battle", "bomber_multi", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        world.engine.load_scene_now("home_bomb");
        world.step();
        // Cleared so that "classic" from the first case cannot linger: the two-player rows are
        // expected to leave the mode empty.
        session().playing_mode.clear();
        tap(world, c.control);
        EXPECT_EQ(world.engine.screen_name(), c.screen);
        EXPECT_EQ(session().kind_game, c.kind);
        EXPECT_EQ(session().playing_mode, c.mode);
    }
}

TEST_F(GameSelect, EscapeGoesBackHome) {
    // The key goes down and up in separate steps, and the screen is read after both, so the check
    // holds whether the press or the release is acted on.
    world.engine.input().queue(KeyEvent{"Escape", true});
    world.step();
    world.engine.input().queue(KeyEvent{"Escape", false});
    world.step();
    EXPECT_EQ(world.engine.screen_name(), "Home");
}

}  // namespace
}  // namespace kb::session

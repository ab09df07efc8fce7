/*
 * Drives the Home scene through queued taps and keys and checks its layout, the screens its
 * buttons open, the reward board and the stored audio switch. The fixture registers the program,
 * loads Home and runs one frame, so a test body starts with the screen already laid out. Results
 * are read back from the log, the screen name and the shared session object. The audio cases build
 * a world of their own each, because the stored value has to be in place before Home loads.
 */
#include "session/home_manager.h"

#include <gtest/gtest.h>

#include "session_test_support.h"

namespace kb::session {
namespace {

using test::session;
using test::shown;
using test::tap;
using test::text_of;

class HomeScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        test::prepare_program(world, 960, 540);
        world.engine.load_scene_now("Home");
        world.step();
    }
    // Looks the manager up on each call, so the reference belongs to the Home scene loaded now. Do
    // not keep it across a scene load; it also needs Home to be the current screen, as the result
    // is dereferenced unchecked.
    Home_manager& home() { return *world.engine.find_behaviour<Home_manager>(); }
    UiRect& rect(const std::string& name) { return *world.engine.find_any(name)->ui(); }
    int font(const std::string& name) { return label_of(*world.engine.find_any(name))->font_size; }

    kb::test::TestWorld world;
};

TEST_F(HomeScreen, LaysItselfOutFromA960By540Screen) {
    // On this screen the button width is a quarter of 960 and the height a ninth of 540, which the
    // sizes of 240 by 60 below repeat.
    EXPECT_TRUE(world.engine.log().contains("540 wid = 960 h_btn = 60 w_btn = 240"));
    struct Case {
        const char* name;
        Vec2 position, size;
        int font;
    } cases[] = {
        {"Kabloom", {-192, 0}, {240, 60}, 30},      {"Wheelzo", {192, 0}, {240, 60}, 30},
        {"reward_bg", {0, 108}, {960, 756}, 30},    {"OK btn", {192, -30}, {240, 60}, 30},
        {"Cancel btn", {-192, -30}, {240, 60}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must stop the test here, since rect() and font() dereference the lookup without a check.
        ASSERT_NE(world.engine.find_any(c.name), nullptr);
        EXPECT_FLOAT_EQ(rect(c.name).anchored_position.x, c.position.x);
        EXPECT_FLOAT_EQ(rect(c.name).anchored_position.y, c.position.y);
        EXPECT_FLOAT_EQ(rect(c.name).size.x, c.size.x);
        EXPECT_FLOAT_EQ(rect(c.name).size.y, c.size.y);
        EXPECT_EQ(font(c.name), c.font);
    }
    // The background is a tenth larger than the screen: 960 * 1.1 = 1056 and 540 * 1.1 = 594.
    EXPECT_FLOAT_EQ(rect("btn_bg").size.x, 1056.0f);
    EXPECT_FLOAT_EQ(rect("btn_bg").size.y, 594.0f);
    // The board is laid out and then hidden; its buttons carry their new names.
    EXPECT_FALSE(world.engine.find_any("Reward_board")->active_self());
    EXPECT_EQ(world.engine.find_any("reward_ok"), nullptr);
    EXPECT_EQ(world.engine.find_any("reward_cancel"), nullptr);
}

TEST_F(HomeScreen, KabloomThenTheOnePlayerRowStartsTheClassicBomber) {
    tap(world, "Kabloom");
    EXPECT_TRUE(world.engine.log().contains("PRESSS BOMBER"));
    EXPECT_EQ(session().kind_game, "kabloom");
    EXPECT_EQ(world.engine.screen_name(), "home_bomb");
    world.step();

    tap(world, "go_1_player");
    EXPECT_EQ(world.engine.screen_name(), "bomber_Bando_Play");
    EXPECT_EQ(session().kind_game, "bomber");
    EXPECT_EQ(session().playing_mode, "classic");
}

TEST_F(HomeScreen, WheelzoOpensTheMainMenu) {
    tap(world, "Wheelzo");
    EXPECT_TRUE(world.engine.log().contains("PRESSS Wheelzo"));
    EXPECT_EQ(session().kind_game, "wheelzo");
    EXPECT_EQ(world.engine.screen_name(), "MainMenu");
}

TEST_F(HomeScreen, KeysPressTheHomeButtons) {
    // Press and release go into separate frames, and the key ends on the same screen as a tap on
    // Wheelzo.
    world.engine.input().queue(KeyEvent{"2", true});
    world.step();
    world.engine.input().queue(KeyEvent{"2", false});
    world.step();
    EXPECT_EQ(world.engine.screen_name(), "MainMenu");
}

TEST_F(HomeScreen, TheRewardHandOffFollowsTheButtonPressedHere) {
    struct Case {
        const char* home_kind;
        bool by_reward;  // else by the interstitial flag
        const char* screen;
        const char* session_kind;
    } cases[] = {
        {"", true, "Home", ""},
        {"", false, "Home", ""},
        {"other", true, "Home", ""},
        {"wheelzo", true, "MainMenu", ""},
        {"wheelzo", false, "MainMenu", ""},
        {"kabloom", true, "bomber_Bando_Play", "kabloom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("home kind_game \"") + c.home_kind + "\"");
        // An earlier case may have left for another screen, so each one starts from a fresh Home.
        world.engine.load_scene_now("Home");
        world.step();
        // Emptied so that the last check shows what the hand-off itself wrote: "kabloom" for that
        // kind, nothing for "wheelzo".
        session().kind_game.clear();
        home().kind_game = c.home_kind;
        (c.by_reward ? session().finish_reward_viewed : session().finish_inter_viewed) = true;
        world.step();
        // The flags are used up even when no screen opens, as with "other", which stays on Home.
        EXPECT_FALSE(session().finish_reward_viewed);
        EXPECT_FALSE(session().finish_inter_viewed);
        EXPECT_EQ(world.engine.screen_name(), c.screen);
        EXPECT_EQ(session().kind_game, c.session_kind);
    }
}

TEST_F(HomeScreen, TheRewardBoardAsksForTheAdvertAndHides) {
    GameObject& board = *world.engine.find_any("Reward_board");
    // Home hides the board after laying it out, and tap() finds shown objects only, so it has to
    // be shown first.
    board.set_active(true);
    tap(world, "OK btn");
    // The session takes the request in the same frame.
    EXPECT_EQ(test::log_count(world.engine, "show reward"), 1);
    EXPECT_TRUE(world.engine.log().contains("Rewarded ad is not ready yet."));
    EXPECT_FALSE(board.active_self());

    board.set_active(true);
    // Starting from false, the check after the tap shows that Cancel does not raise the flag.
    session().Reward_co_show_khong = false;
    tap(world, "Cancel btn");
    EXPECT_FALSE(session().Reward_co_show_khong);
    EXPECT_FALSE(board.active_self());
}

TEST(HomeAudio, TheStoredSwitchPausesOrResumesAllAudio) {
    struct Case {
        const char* stored;  // null: never written
        bool paused;
    } cases[] = {{nullptr, false}, {"1", true}, {"0", false}, {"yes", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "never written");
        kb::test::TestWorld world;
        test::prepare_program(world);
        if (c.stored)
            world.prefs().set_text("amthanh_off", c.stored);
        // Setting the opposite state first means the expected one can only come from loading Home:
        // for "0" the audio starts paused and must end up running.
        world.engine.audio().set_paused(!c.paused);  // as a game screen might have left it
        world.engine.load_scene_now("Home");
        // No frame is stepped in between, so the switch has to be applied during the load itself.
        EXPECT_EQ(world.engine.audio().paused(), c.paused);
    }
}

}  // namespace
}  // namespace kb::session

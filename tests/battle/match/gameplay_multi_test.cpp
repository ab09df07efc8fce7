// The battle match controller in both match scenes, driven in the headless engine.
#include "battle/match/gameplay_multi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/battle_screen_support.h"
#include "session/session_test_support.h"

namespace kb::battle {
namespace {

using test::board_text;

using session::test::session;
using session::test::tap;
using session::test::text_of;

// Runs the match controller in play_multi and play_multi_2 inside a headless world: a test writes
// the controller's public fields or taps its buttons, steps frames, then reads labels, boards,
// preferences and the current scene. The constructor prepares the world and loads Home, so a test
// must call open before match() can find a controller. Because match() looks the instance up at
// each call, it follows the scene loads that a restart or another open brings. Results, the pause
// board, the advert, the pad size and the sound state are checked this way.
class MatchTest : public ::testing::Test {
  protected:
    MatchTest() {
        test::prepare_program_world(world);
        world.engine.load_scene_now("Home");
        world.step();
    }
    void open(const char* scene) {
        world.engine.load_scene_now(scene);
        world.step();
    }
    // A reference cannot stand for "none", so a missing controller is recorded as a failure and
    // then thrown, which ends the test instead of reading through null.
    GamePlay_multi& match() {
        GamePlay_multi* m = GamePlay_multi::instances.get();
        EXPECT_NE(m, nullptr);
        if (!m)
            throw std::runtime_error("no match controller");
        return *m;
    }
    // The tests take "found by name" as "on screen": a board that is not up, such as go_finish
    // before a result, has to give null here.
    bool shown(const std::string& name) const { return world.engine.find(name) != nullptr; }
    std::string screen() const { return world.engine.screen_name(); }

    test::TestWorld world;
};

TEST_F(MatchTest, OpensWaitingForTheMap) {
    // Raised beforehand so that the check after open proves the scene clears it, and does not just
    // read a default.
    session().show_inter_status = true;
    open("play_multi");
    EXPECT_FALSE(session().show_inter_status) << "no advert is asked for at the start";
    EXPECT_FALSE(match().is_player_2);
    EXPECT_TRUE(shown("go_loading"));
    EXPECT_EQ(board_text(world.engine, "go_loading"), "Waiting Player");
    for (const char* name :
         {"speaker", "btn_level", "btn_time", "putBomb", "joystick", "go_big", "go_small", "go_pause"})
        EXPECT_TRUE(shown(name)) << name;
    for (const char* name : {"go_finish", "go_pause_board"})
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_EQ(text_of(world.engine, "btn_level"), "Level 1");
    // max(10 H / W, 6) on 960 by 540 is 6; the view is widened from there until the field clears the
    // pad and the bomb button.
    EXPECT_GT(world.engine.camera().half_height, 6.0f);
    // Here 10 * 540 / 960 is 5.625, so the floor of 6 applies. The two bounds check that some
    // widening took place without fixing its exact amount.
    EXPECT_LT(world.engine.camera().half_height, 7.0f);
    EXPECT_EQ(match().player_1_bom_max, 2);
    EXPECT_EQ(match().player_2_bom_dai, 1);
    // The bomb button holds a larger copy of itself without a picture, named apart from it as in the
    // other bomber games.
    GameObject* bomb = world.engine.find("putBomb");
    ASSERT_NE(bomb, nullptr);
    ASSERT_EQ(bomb->children().size(), 1u);
    EXPECT_EQ(bomb->children()[0]->name(), "putBomb(Clone)");
    // On a height of 540 the button is 108 wide and its copy 216, twice as wide.
    EXPECT_FLOAT_EQ(bomb->ui()->size.x, 0.2f * 540.0f);
    EXPECT_FLOAT_EQ(bomb->children()[0]->ui()->size.x, 0.4f * 540.0f);
    EXPECT_FALSE(bomb->children()[0]->sprite()->enabled);

    // gen_finish works as a signal: the next frame takes down the waiting board and sets the flag
    // back to false.
    match().gen_finish = true;
    world.step();
    EXPECT_FALSE(match().gen_finish);
    EXPECT_FALSE(shown("go_loading"));
}

TEST_F(MatchTest, EachResultShowsTheEndBoardOnce) {
    // player_1_result picks the field the result is written to, p1_win_or_loose in play_multi and
    // p2_win_or_loose in play_multi_2. select_level is true only for play_multi, whose end board
    // offers the level list.
    struct Case {
        const char* scene;
        bool player_1_result;
        const char* result;
        const char* text;
        bool select_level;
    };
    const Case cases[] = {
        {"play_multi", true, "win", "YOU WIN", true},
        {"play_multi", true, "loose", "YOU LOOSE", true},
        {"play_multi_2", false, "win", "YOU WIN", false},
        {"play_multi_2", false, "loose", "YOU LOOSE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.result);
        open(c.scene);
        world.step(3);
        EXPECT_FALSE(shown("go_finish"));
        (c.player_1_result ? match().p1_win_or_loose : match().p2_win_or_loose) = "maybe";
        world.step();
        EXPECT_FALSE(shown("go_finish")) << "only win or loose ends the match";
        (c.player_1_result ? match().p1_win_or_loose : match().p2_win_or_loose) = c.result;
        world.step();
        EXPECT_TRUE(shown("go_finish"));
        EXPECT_TRUE(match().game_finish);
        EXPECT_FALSE(session().show_inter_status) << "the advert waits until the board is left";
        EXPECT_EQ(text_of(world.engine, "go_win_loose"), c.text);
        EXPECT_EQ(shown("go_select_level"), c.select_level);
        EXPECT_TRUE(shown("go_restart"));
        // A result set while the board is up changes nothing.
        session().show_inter_status = false;
        // Writes the opposite of the result on show, "loose" after "win" and the reverse, so a
        // controller that still took results would change the label.
        match().p1_win_or_loose = std::string(c.result) == "win" ? "loose" : "win";
        world.step();
        EXPECT_EQ(text_of(world.engine, "go_win_loose"), c.text);
        EXPECT_FALSE(session().show_inter_status);
    }
}

TEST_F(MatchTest, EndBoardButtonsLeadOn) {
    struct Case {
        const char* scene;
        const char* button;
        const char* to;
    };
    const Case cases[] = {
        {"play_multi", "go_restart", "play_multi"},
        {"play_multi_2", "go_restart", "play_multi_2"},
        {"play_multi", "go_select_level", "multi_list_level"},
    };
    for (const Case& c : cases) {
        open(c.scene);
        match().gen_finish = true;  // the map is built: the waiting board is gone
        world.step();
        // Player 1's field ends the match in play_multi_2 as well, so one assignment serves all
        // three rows.
        match().p1_win_or_loose = "win";
        world.step();
        tap(world, c.button);
        world.step();
        EXPECT_EQ(screen(), c.to) << c.scene << " " << c.button;
        // A restart has to bring a controller with game_finish false again. The pointer is tested
        // first because the level list need not have a controller.
        if (GamePlay_multi* fresh = GamePlay_multi::instances.get()) {
            EXPECT_FALSE(fresh->game_finish) << "the scene was loaded again";
        }
    }
}

TEST_F(MatchTest, TheResultsAdvertComesAsThePlayerLeavesTheEndBoard) {
    struct Case {
        const char* scene;
        bool result;                    // a result was shown
        std::vector<const char*> taps;  // how the player leaves
        const char* to;
        bool advert;
    };
    // The advert column follows the result column in every row: leaving by the pause board after a
    // result still brings the advert, and leaving without a result brings none, whichever button
    // is used.
    const Case cases[] = {
        {"play_multi", true, {"go_restart"}, "play_multi", true},
        {"play_multi_2", true, {"go_restart"}, "play_multi_2", true},
        {"play_multi", true, {"go_select_level"}, "multi_list_level", true},
        {"play_multi_2", true, {"go_pause", "go_home"}, "Home", true},
        {"play_multi", false, {"go_pause", "go_home"}, "Home", false},
        {"play_multi", false, {"go_pause", "go_restart_p"}, "play_multi", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.taps.back() + (c.result ? " after a result" : ""));
        open(c.scene);
        match().gen_finish = true;
        // With no advert loaded, the rows that expect none would pass without proving anything.
        world.run(11.0f);  // an interstitial is loaded (every 10 s while none is ready)
        if (c.result) {
            match().p1_win_or_loose = "win";
            world.step();
            ASSERT_TRUE(shown("go_finish"));
        }
        // Six more seconds with the end board up (or plain play in the rows without a result) show
        // that waiting alone never brings the advert.
        world.run(6.0f);
        EXPECT_EQ(world.ads().showing(), nullptr) << "nothing covers the result";
        for (const char* name : c.taps)
            tap(world, name);
        EXPECT_EQ(world.ads().showing() != nullptr, c.advert);
        // Closing comes before the scene check because the advert stands between the tap and the
        // next scene. The two frames after it would also bring out a second advert for the same
        // result.
        world.ads().close();
        world.step(2);
        EXPECT_EQ(screen(), c.to);
        EXPECT_EQ(world.ads().showing(), nullptr) << "one advert for one result";
        world.engine.load_scene_now("Home");
        world.step();
    }
}

TEST_F(MatchTest, PauseBoardCoversThePlayThatGoesOn) {
    open("play_multi");
    world.step(10);
    // Kept for comparison: thirty frames under the board must add more than 0.4 s, while a board
    // that froze the match would leave time_play at this value.
    float before = match().time_play;
    tap(world, "go_pause");
    EXPECT_TRUE(shown("go_pause_board"));
    EXPECT_FLOAT_EQ(world.engine.time().time_scale, 1.0f);
    world.step(30);
    EXPECT_GT(match().time_play, before + 0.4f) << "time runs under the pause board";
    tap(world, "go_cancel");
    EXPECT_FALSE(shown("go_pause_board"));
    // The board is opened again to try its two ways out, first the restart and then, in the
    // reloaded scene, the way home.
    tap(world, "go_pause");
    tap(world, "go_restart_p");
    world.step();
    EXPECT_EQ(screen(), "play_multi");
    tap(world, "go_pause");
    tap(world, "go_home");
    world.step();
    EXPECT_EQ(screen(), "Home");
}

TEST_F(MatchTest, EscapeAndPOpenAndCloseThePauseBoard) {
    open("play_multi");
    for (const char* key : {"Escape", "P"}) {
        SCOPED_TRACE(key);
        // Each key is a toggle: its first stroke opens the board and its second closes it, which
        // also leaves the board down for the next key.
        for (bool up : {true, false}) {
            // Press and release are queued together, so a single step handles the whole stroke and
            // the next one starts with the key up.
            world.engine.input().queue(KeyEvent{key, true});
            world.engine.input().queue(KeyEvent{key, false});
            world.step();
            EXPECT_EQ(shown("go_pause_board"), up);
        }
    }
}

TEST_F(MatchTest, TheTimeLabelCountsFromTheOpeningWaitingIncluded) {
    // Minutes and seconds are both cut to whole numbers and not padded: 59.9 gives 0:59 rather
    // than 1:0, and 65 gives 1:5 rather than 1:05.
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{0.0f, "0:0"},  {0.99f, "0:0"}, {59.9f, "0:59"},
                 {60.0f, "1:0"}, {65.0f, "1:5"}, {600.5f, "10:0"}};
    for (const auto& c : cases)
        EXPECT_EQ(GamePlay_multi::clock_text(c.seconds), c.text) << c.seconds;
    open("play_multi_2");
    EXPECT_EQ(text_of(world.engine, "btn_time"), "0:0");
    // The label reads 1:5 from 65 s up to 66 s, so stopping near the middle keeps a frame more or
    // less from changing it.
    world.run(65.5f);
    EXPECT_TRUE(shown("go_loading")) << "still waiting";
    EXPECT_EQ(text_of(world.engine, "btn_time"), "1:5");
}

TEST_F(MatchTest, Player2GivesUpAndGoesBackToTheLobby) {
    open("play_multi_2");
    EXPECT_TRUE(match().is_player_2);
    match().no_player_1 = true;
    world.step();
    EXPECT_TRUE(shown("go_loading"));
    EXPECT_EQ(board_text(world.engine, "go_loading"), "No others in this battle.");
    // The message stays for about two seconds: 1.9 s on, the match scene is still there, and 0.3 s
    // later the lobby has replaced it.
    world.run(1.9f);
    EXPECT_EQ(screen(), "play_multi_2");
    world.run(0.3f);
    EXPECT_EQ(screen(), "multi_list_battle");
}

TEST_F(MatchTest, PadSizeGrowsAndShrinksWithinItsLimitsAndIsStored) {
    // A stored size above zero is used as it is, in place of the computed default.
    world.prefs().set_real("x_root", 200.0f);
    open("play_multi");
    const float H = 540.0f;
    EXPECT_FLOAT_EQ(match().x_root, 200.0f);
    GameObject* pad = world.engine.find("joystick");
    ASSERT_NE(pad, nullptr);
    EXPECT_FLOAT_EQ(pad->local_scale.x, 200.0f / 212.0f);
    // One tap adds a hundredth of the height, 5.4, so 200 becomes 205.4. The new size is stored
    // and applied to the pad at once.
    tap(world, "go_big");
    EXPECT_FLOAT_EQ(match().x_root, 200.0f + 0.01f * H);
    EXPECT_FLOAT_EQ(world.prefs().get_real("x_root"), match().x_root);
    EXPECT_FLOAT_EQ(pad->local_scale.x, match().x_root / 212.0f);
    // The centre goes from 200 / 2 - 480 = -380 to 205.4 / 2 - 480 = -377.3, half of what the pad
    // grew, so its left edge stays where it was.
    EXPECT_FLOAT_EQ(pad->ui()->anchored_position.x, match().x_root / 2.0f - 480.0f);
    // From 205.4 it takes 22 steps of 5.4 to reach the upper limit of 324, so sixty calls go well
    // past it. The last step may overshoot, but by less than one step.
    for (int i = 0; i < 60; ++i)
        match().zoom_big();
    EXPECT_GE(match().x_root, 0.6f * H - 0.001f);
    EXPECT_LT(match().x_root, 0.6f * H + 0.01f * H);
    // The way down to 108 takes about 41 steps, and again the last one may pass the limit by less
    // than 5.4.
    for (int i = 0; i < 100; ++i)
        match().zoom_small();
    EXPECT_LE(match().x_root, 0.2f * H + 0.001f);
    EXPECT_GT(match().x_root, 0.2f * H - 0.01f * H);

    // Nothing stored: the pad takes its default size.
    world.prefs().set_real("x_root", 0.0f);
    open("play_multi");
    // The second term is 480 - 7 * 270 / 6 = 165, below 270, so the default is 165. It is worked
    // out from the plain 6, not from the widened camera.
    const float half_height = 6.0f;  // the rules' camera size on 960 by 540
    EXPECT_FLOAT_EQ(match().x_root, std::min(H / 2.0f, 480.0f - 7.0f * (H / 2.0f) / half_height));
}

TEST_F(MatchTest, SoundToggleIsStoredAndShown) {
    open("play_multi");
    GameObject* speaker = world.engine.find("speaker");
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(speaker->sprite()->index, 0);
    tap(world, "speaker");
    EXPECT_EQ(world.prefs().get_int("sound_off"), 1);
    EXPECT_TRUE(world.engine.audio().paused());
    EXPECT_EQ(speaker->sprite()->index, 1);
    // Loading the other scene shows that the icon comes from the stored sound_off and not from the
    // old controller.
    open("play_multi_2");
    EXPECT_EQ(world.engine.find("speaker")->sprite()->index, 1) << "the stored state is shown";
    tap(world, "speaker");
    EXPECT_EQ(world.prefs().get_int("sound_off"), 0);
    EXPECT_FALSE(world.engine.audio().paused());
    EXPECT_EQ(world.engine.find("speaker")->sprite()->sheet, "sound_icon");
}

TEST_F(MatchTest, ScreenShakeRollsTheCameraAndSetsItStraight) {
    open("play_multi");
    match().chaos_status = true;
    float largest = 0.0f;
    int frames = 0;
    // The cap of 100 frames lets the test fail instead of hanging if the shake never ends.
    while (match().chaos_status && frames < 100) {
        world.step();
        largest = std::max(largest, std::abs(world.engine.camera().rotation));
        ++frames;
    }
    EXPECT_FALSE(match().chaos_status);
    EXPECT_EQ(frames, 22);
    // Without this check a camera that never rolled would pass, since its rotation would be 0 at
    // the end too.
    EXPECT_GT(largest, 0.0f);
    EXPECT_FLOAT_EQ(world.engine.camera().rotation, 0.0f);
}

TEST_F(MatchTest, TheOptionalCountdownRunsInTheSceneLabel) {
    open("play_multi");
    match().time_countdown = true;
    world.run(1.0f);
    // One second off a start of 300 leaves 299, and the margin of 0.05 allows for frame steps.
    EXPECT_NEAR(match().time_remain_int, 299.0f, 0.05f);
    EXPECT_FALSE(match().game_finish) << "the countdown ends nothing";
}

}  // namespace
}  // namespace kb::battle

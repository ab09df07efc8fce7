// The endless controller: losing, the reward offer and revive, game over and the best score, pause and
// resume, the sound and picture toggles, and the buttons that leave the game.

#include "eggs/game_play_controller.h"

#include "egg_test_support.h"

namespace kb::eggs::test {
namespace {

class EndlessController : public ::testing::Test {
  protected:
    void SetUp() override { w.open("GamePlay"); }
    GamePlayController& c() { return *GamePlayController::instances.get(); }
    EggsGen& grid_owner() { return *EggsGen::instances.get(); }
    /// Loses through a descent that brings an egg into row 0.
    void lose() {
        // An egg in row 1 and one direct call to the descent give a real loss without waiting for
        // the countdown.
        w.put({1, 3}, 2);
        grid_owner().Balls_fall();
        // A failed ASSERT leaves only this helper, not the test that called it. The same holds for
        // wait_for_reward.
        ASSERT_EQ(c().isLive, -1);
    }
    /// Plays long enough for the session to have a rewarded advert ready.
    void wait_for_reward() {
        // At most 1800 frames, which is 30 seconds of play. The loop ends as soon as the session
        // reports the advert ready.
        for (int i = 0; i < 60 * 30 && !w.session().is_Reward_already; ++i)
            w.step();
        ASSERT_TRUE(w.session().is_Reward_already);
    }
    EggWorld w;
};

TEST_F(EndlessController, StartsPlayingWithBoardsHiddenAndLabelsFromTheSession) {
    // isLive is 1 while playing, -1 after a loss that is not settled yet, and 0 when the game is
    // over.
    EXPECT_EQ(c().isLive, 1);
    for (const char* board : {"gameOver", "blackGround", "rewardHelp_board", "setting"}) {
        EXPECT_FALSE(w.object_shown(board)) << board;
    }
    w.session().txtNewGame = "Play Again";
    w.session().txtResume = "Go On";
    // The labels are read from the session when the scene opens, so the new texts need a second
    // opening to show.
    w.open("GamePlay");
    EXPECT_EQ(w.text("btnNewgame"), "Play Again");
    EXPECT_EQ(w.text("btnsetting_Newbgame"), "Play Again");
    EXPECT_EQ(w.text("btnsetting_Resume"), "Go On");
    EXPECT_EQ(w.engine.time().time_scale, 1.0f);
}

TEST_F(EndlessController, LossWithoutAdvertGoesStraightToGameOver) {
    // With no advert to be had there is nothing to offer, so the loss cannot wait at -1 for the
    // player's answer.
    w.world.ads().set_fill(false);
    c().score = 17;
    lose();
    // The end takes two frames: the first turns -1 into 0, and the second shows the board and
    // stores the score.
    w.step();
    EXPECT_EQ(c().isLive, 0);
    EXPECT_FALSE(w.object_shown("rewardHelp_board"));
    w.step();
    EXPECT_TRUE(w.object_shown("gameOver"));
    EXPECT_TRUE(w.object_shown("blackGround"));
    EXPECT_EQ(w.text("end_score_text"), "17");
    EXPECT_EQ(w.text("best_score_text"), "17");
    EXPECT_EQ(w.world.prefs().get_int("highscore"), 17);
    // Either flag will do, because the request may be to show an interstitial or to load one
    // first.
    EXPECT_TRUE(w.session().run_inter_status || w.session().load_inter_status)
        << "game over asks for an interstitial";
    EXPECT_EQ(w.engine.time().time_scale, 0.0f);
}

TEST_F(EndlessController, LosingTwiceOffersTheRewardOnlyOnce) {
    wait_for_reward();
    // A second egg near the bottom gives the revive more to clear than the one that caused the
    // loss. The descent takes it to row 1.
    w.put({2, 4}, 6);
    lose();
    std::vector<std::string> upper_before;
    // Index 75 is 5 * 15, the first tile of row 5. Hidden tiles still carry a colour name, so they
    // are recorded as "-" to compare only what the player sees.
    for (int i = 75; i < 195; ++i) {
        GameObject* t = w.tiles()[static_cast<std::size_t>(i)];
        upper_before.push_back(t->active_self() ? t->name() : "-");
    }
    w.step();
    EXPECT_EQ(c().isLive, -1) << "the offer stands while the player decides";
    EXPECT_TRUE(w.object_shown("rewardHelp_board"));
    EXPECT_TRUE(w.object_shown("blackGround"));

    w.tap("btnWatchVideo");
    // The flag is set by the tap itself, before the advert has been watched to its end.
    EXPECT_TRUE(c().Da_chay_reward_chua);
    EXPECT_FALSE(w.object_shown("rewardHelp_board"));
    // The advert shows; the game-over board stands behind it until the reward is paid.
    for (int i = 0; i < 5 && w.world.ads().showing() == nullptr; ++i)
        w.step();
    ASSERT_NE(w.world.ads().showing(), nullptr);
    EXPECT_EQ(c().isLive, 0);
    w.world.ads().finish();
    // The reward is paid after the advert closes, so the revive gets a few frames to take effect.
    w.step(3);

    // Revived: rows 0 to 4 empty, rows 5 to 12 as they were, play resumed.
    EXPECT_EQ(c().isLive, 1);
    EXPECT_FALSE(w.object_shown("gameOver"));
    EXPECT_FALSE(w.object_shown("blackGround"));
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(w.shown_in_row(r), 0) << "row " << r;
    std::vector<std::string> upper_after;
    for (int i = 75; i < 195; ++i) {
        GameObject* t = w.tiles()[static_cast<std::size_t>(i)];
        upper_after.push_back(t->active_self() ? t->name() : "-");
    }
    EXPECT_EQ(upper_after, upper_before);
    // The egg to shoot is back at the launch point, ready for the next shot.
    EXPECT_EQ(w.shooter().game_object().position().xy(), (Vec2{7.0f, 5.0f}));
    EXPECT_EQ(w.engine.time().time_scale, 1.0f);

    // The second loss goes straight to game over, advert or not.
    wait_for_reward();
    lose();
    w.step();
    EXPECT_EQ(c().isLive, 0);
    EXPECT_FALSE(w.object_shown("rewardHelp_board"));
}

TEST_F(EndlessController, NoInterstitialFollowsTheRevive) {
    wait_for_reward();
    // Long past the interstitial pacing, with an interstitial loaded: a game-over request would show one.
    w.world.run(12.0f);
    // Puts the time since the last interstitial far beyond its spacing, so that pacing cannot be
    // what holds one back.
    w.session().time_to_show_inter = 100.0f;
    lose();
    w.step();
    ASSERT_TRUE(w.object_shown("rewardHelp_board"));
    w.tap("btnWatchVideo");
    for (int i = 0; i < 5 && w.world.ads().showing() == nullptr; ++i)
        w.step();
    ASSERT_NE(w.world.ads().showing(), nullptr);
    // The advert on screen must be the rewarded one, as an interstitial here would make the checks
    // below meaningless.
    ASSERT_EQ(w.world.ads().showing()->kind(), AdKind::rewarded);
    w.world.ads().finish();
    // The game stands at isLive 0 while the rewarded advert plays, which is the state that asks
    // for an interstitial. Two seconds of frames show that no such request outlives the revive.
    for (int i = 0; i < 120; ++i) {
        w.step();
        const Advert* front = w.world.ads().showing();
        ASSERT_EQ(front, nullptr) << "an interstitial came up at frame " << i << " of the revived game";
    }
    EXPECT_EQ(c().isLive, 1);
    EXPECT_FALSE(w.engine.log().contains("Showing interstitial ad."));

    // A game that stays over still asks for its interstitial.
    lose();
    // This is the second loss, so no offer comes in between: one frame ends the game and the next
    // asks for the advert.
    w.step(2);
    ASSERT_EQ(c().isLive, 0);
    EXPECT_NE(w.world.ads().showing(), nullptr);
    EXPECT_TRUE(w.engine.log().contains("Showing interstitial ad."));
}

TEST_F(EndlessController, DecliningTheOfferEndsTheGame) {
    wait_for_reward();
    lose();
    w.step();
    ASSERT_TRUE(w.object_shown("rewardHelp_board"));
    w.tap("btnCancel");
    EXPECT_EQ(c().isLive, 0);
    EXPECT_FALSE(w.object_shown("rewardHelp_board"));
    EXPECT_TRUE(w.object_shown("gameOver"));
}

struct BestCase {
    int stored;
    int score;
    int best;
};

TEST_F(EndlessController, BestScoreKeepsTheHigherValue) {
    // In order: nothing scored, a first score, a tie, a lower score and a higher one. With 10
    // stored, a score of 3 must leave 10 in place.
    const BestCase cases[] = {{0, 0, 0}, {0, 5, 5}, {10, 10, 10}, {10, 3, 10}, {7, 12, 12}};
    for (const BestCase& bc : cases) {
        SCOPED_TRACE("stored " + std::to_string(bc.stored) + " score " + std::to_string(bc.score));
        w.world.prefs().set_int("highscore", bc.stored);
        w.open("GamePlay");
        c().score = bc.score;
        // Going straight to 0 brings up the game-over board without a loss or a reward offer.
        c().isLive = 0;
        w.step();
        EXPECT_EQ(w.world.prefs().get_int("highscore"), bc.best);
        EXPECT_EQ(w.text("best_score_text"), std::to_string(bc.best));
        EXPECT_EQ(w.text("end_score_text"), std::to_string(bc.score));
        // Storing the same score a second time must change nothing, whether it was the best or
        // not.
        c().StoreHighscore(bc.score);
        EXPECT_EQ(w.world.prefs().get_int("highscore"), bc.best);
    }
}

TEST_F(EndlessController, PauseFreezesFlightAndCountdownUntilResume) {
    w.layout({{{12, 0}, 3}});
    ASSERT_TRUE(w.shoot({7.0f, 20.0f}));  // the countdown runs from the first shot
    w.step(60);
    w.release_at({2.0f, 25.0f});
    // Three frames put the egg well on its way but not yet at a landing place, so the pause
    // catches it in flight.
    w.step(3);
    ASSERT_TRUE(w.shooter()._move);
    w.key("Escape");
    EXPECT_TRUE(w.object_shown("setting"));
    // The position is read one frame after the key, when the pause has taken hold.
    w.step();
    Vec2 frozen = w.shooter().game_object().position().xy();
    float countdown = grid_owner().time_to_fall;
    w.step(120);
    // Exact equality is right here: with a time scale of 0, frames pass but no game time does.
    EXPECT_EQ(w.shooter().game_object().position().xy(), frozen);
    EXPECT_EQ(grid_owner().time_to_fall, countdown);
    EXPECT_EQ(w.engine.time().time_scale, 0.0f);
    // Pausing is not a state of isLive. The game still counts as playing, and only the clock
    // stands still.
    EXPECT_EQ(c().isLive, 1);

    w.tap("btnsetting_Resume");
    EXPECT_FALSE(w.object_shown("setting"));
    w.step(3);
    // Shows that the flight goes on from where it stopped. The loop below then lets the egg land.
    EXPECT_NE(w.shooter().game_object().position().xy(), frozen);
    EXPECT_EQ(w.engine.time().time_scale, 1.0f);
    for (int i = 0; i < 600 && w.shooter()._move; ++i)
        w.step();
    EXPECT_FALSE(w.shooter()._move) << "the shot lands after the pause";
}

TEST_F(EndlessController, PauseAndResumeKeepTheDescentCountdown) {
    w.layout({{{12, 0}, 3}});
    ASSERT_TRUE(w.shoot({7.0f, 20.0f}));  // the countdown runs from the first shot
    for (int i = 0; i < 600 && w.shooter()._move; ++i)
        w.step();
    w.world.run(5.0f);
    const float before = grid_owner().time_to_fall;
    // More than 5 seconds, because the flight of the shot counted as well.
    ASSERT_GT(before, 5.0f);
    for (const char* how : {"button", "key"}) {
        SCOPED_TRACE(how);
        std::string(how) == "button" ? w.tap("btnPause") : w.key("P");
        ASSERT_TRUE(w.object_shown("setting"));
        const float at_pause = grid_owner().time_to_fall;
        // The second round is measured against the same starting value, so the drift of both
        // pauses together must stay within 0.1 seconds.
        EXPECT_NEAR(at_pause, before, 0.1f);
        w.step(120);
        EXPECT_EQ(grid_owner().time_to_fall, at_pause) << "the countdown stands still while paused";
        w.tap("btnsetting_Resume");
        ASSERT_FALSE(w.object_shown("setting"));
        w.step(2);
        EXPECT_NEAR(grid_owner().time_to_fall, at_pause, 0.1f) << "Resume goes on from where Pause stopped";
    }
    // The descent comes when 12 s of play have run, counting the time before the pauses.
    w.world.run(11.5f - grid_owner().time_to_fall);
    EXPECT_NEAR(grid_owner().time_to_fall, 11.5f, 0.1f) << "no descent yet";
    // This second carries the countdown past 12. It starts again from 0 and should stand near 0.5.
    w.world.run(1.0f);
    EXPECT_LT(grid_owner().time_to_fall, 1.0f) << "the descent came and the countdown began again";
}

TEST_F(EndlessController, PauseKeyAndButtonOpenTheSameBoard) {
    for (const char* how : {"P", "Escape", "button"}) {
        SCOPED_TRACE(how);
        w.open("GamePlay");
        if (std::string(how) == "button") {
            w.tap("btnPause");
        } else {
            w.key(how);
        }
        EXPECT_TRUE(w.object_shown("setting"));
        EXPECT_EQ(w.engine.time().time_scale, 0.0f);
        // Escape and P close it again.
        w.key(std::string(how) == "button" ? "P" : how);
        EXPECT_FALSE(w.object_shown("setting"));
        EXPECT_EQ(w.engine.time().time_scale, 1.0f);
    }
}

TEST_F(EndlessController, PauseKeysCannotResumeALostGame) {
    // During the reward offer and on the game-over board the pause button is covered; its keys do nothing.
    wait_for_reward();
    lose();
    w.step();
    ASSERT_TRUE(w.object_shown("rewardHelp_board"));
    // The settings board would freeze and then restart the clock, so the key must neither open it
    // nor touch the lost state.
    w.key("P");
    EXPECT_EQ(c().isLive, -1);
    EXPECT_FALSE(w.object_shown("setting"));
    w.tap("btnCancel");
    ASSERT_EQ(c().isLive, 0);
    // The same rule after the offer is declined, this time with the other pause key and isLive at
    // 0.
    w.key("Escape");
    w.step();
    EXPECT_EQ(c().isLive, 0);
    EXPECT_FALSE(w.object_shown("setting"));
    EXPECT_TRUE(w.object_shown("gameOver"));
}

TEST_F(EndlessController, SoundButtonTogglesTheStoredMute) {
    GameObject& button = *w.engine.find("sound_Btn");
    EXPECT_EQ(button.sprite()->index, 0);
    w.tap("sound_Btn");
    // One tap has to change three things together: the stored setting, the running sound and the
    // picture on the button.
    EXPECT_EQ(w.world.prefs().get_int("sound_off"), 1);
    EXPECT_TRUE(w.engine.audio().paused());
    EXPECT_EQ(button.sprite()->index, 1);
    w.tap("sound_Btn");
    EXPECT_EQ(w.world.prefs().get_int("sound_off"), 0);
    EXPECT_FALSE(w.engine.audio().paused());
    EXPECT_EQ(button.sprite()->index, 0);
    // A stored mute holds when the game opens again.
    w.world.prefs().set_int("sound_off", 1);
    w.open("GamePlay");
    EXPECT_TRUE(w.engine.audio().paused());
    EXPECT_EQ(w.engine.find("sound_Btn")->sprite()->index, 1);
}

TEST_F(EndlessController, PictureToggleSwitchesEveryEggAndIsStored) {
    // The stored choice does not decide the opening pictures. Even with "balls" stored the game
    // opens with eggs, so the first tap leads to balls in each round.
    for (const char* stored : {"", "balls", "eggs"}) {
        SCOPED_TRACE(std::string("stored \"") + stored + "\"");
        w.world.prefs().set_text("image", stored);
        w.open("GamePlay");
        EXPECT_EQ(w.tile({12, 0}).sprite()->sheet, "eggs_resource") << "the game opens with eggs";
        w.tap("change_images_Btn");
        EXPECT_EQ(w.world.prefs().get_text("image"), "balls");
        for (int r = 1; r < grid::rows; ++r) {
            // columns_in_row gives shown tiles only, so empty rows add no checks.
            for (int col : w.columns_in_row(r))
                EXPECT_EQ(w.tile({r, col}).sprite()->sheet, "balls_resource");
        }
        EXPECT_EQ(w.shooter().game_object().sprite()->sheet, "balls_resource");
        EXPECT_EQ(w.shooter().pre_shooting_ball->sprite()->sheet, "balls_resource");
        EXPECT_EQ(w.engine.find("change_images_Btn")->sprite()->index, 1);
        // Later eggs take the new pictures too.
        w.layout({{{12, 0}, 3}});
        ASSERT_TRUE(w.shoot({7.0f, 20.0f}));
        // The shot goes straight up at x = 7, between columns 6 and 8 of the top row, and settles
        // in column 8.
        EXPECT_EQ(w.tile({12, 8}).sprite()->sheet, "balls_resource");
        w.tap("change_images_Btn");
        EXPECT_EQ(w.world.prefs().get_text("image"), "eggs");
        EXPECT_EQ(w.tile({12, 0}).sprite()->sheet, "eggs_resource");
        EXPECT_EQ(w.engine.find("change_images_Btn")->sprite()->index, 0);
    }
}

// in_setting tells which board holds the button: the settings board when true, the game-over board
// when false.
struct LeaveCase {
    const char* button;
    bool in_setting;
    const char* screen;
};

TEST_F(EndlessController, ButtonsLeaveForTheirScreens) {
    const LeaveCase cases[] = {
        {"btnsetting_Newbgame", true, "GamePlay"},
        {"btnsetting_MainMenu", true, "MainMenu"},
        {"btnNewgame", false, "GamePlay"},
        {"btnMainMenu", false, "MainMenu"},
    };
    for (const LeaveCase& lc : cases) {
        SCOPED_TRACE(lc.button);
        w.open("GamePlay");
        if (lc.in_setting) {
            w.tap("btnSetting");
        } else {
            // Without adverts no interstitial can come up over the game-over board before the
            // button is tapped.
            w.world.ads().set_fill(false);
            c().isLive = 0;
            w.step();
        }
        // Cleared first, so that a true value afterwards must come from leaving the screen.
        w.session().finish_banner = false;
        w.tap(lc.button);
        EXPECT_EQ(w.engine.screen_name(), lc.screen);
        EXPECT_TRUE(w.session().finish_banner);
        // Both boards had stopped the clock. Leaving has to start it again, or the next screen
        // would open frozen.
        EXPECT_EQ(w.engine.time().time_scale, 1.0f);
    }
}

TEST_F(EndlessController, ScoreLabelFollowsTheScore) {
    // The shot makes a group of three with the two eggs of colour 3, worth one point each. The egg
    // of colour 7 hangs from the top row and does not match, so it adds nothing.
    w.layout({{{12, 6}, 3}, {{12, 8}, 3}, {{12, 0}, 7}});
    w.load_colour(3);
    ASSERT_TRUE(w.shoot({7.0f, 20.0f}));
    // The label is brought up to date by a frame, so it is read after one more step.
    w.step();
    EXPECT_EQ(c().score, 3);
    EXPECT_EQ(w.text("score_text"), "3");
}

}  // namespace
}  // namespace kb::eggs::test

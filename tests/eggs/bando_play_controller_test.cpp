// The map game: level titles, completing a level and moving on, the colour of the next egg, revive,
// pause, restart and the buttons that leave the game.

#include "eggs/bando_play_controller.h"

#include "egg_test_support.h"

namespace kb::eggs::test {
namespace {

class MapController : public ::testing::Test {
  protected:
    // The level is handed over through the session and has to be there before the scene opens.
    void open_level(int level) {
        w.session().level_text = level;
        w.open("BanDo_Play");
    }
    // These accessors fetch the instance each time, because finishing or restarting a level loads
    // the scene again and a kept reference would belong to the old one.
    Bando_PlayController& c() { return *Bando_PlayController::instances.get(); }
    EggsGen_BanDo& grid_owner() { return *EggsGen_BanDo::instances.get(); }
    shooting_bando& shooter() { return *shooting_bando::instances.get(); }
    // A tile's name is its colour, so the set of names of the shown tiles is the set of colours
    // left on the board.
    std::set<std::string> board_colours() {
        std::set<std::string> out;
        for (GameObject* t : w.tiles()) {
            if (t->active_self())
                out.insert(t->name());
        }
        return out;
    }
    EggWorld w;
};

TEST_F(MapController, LevelTitleShrinksThenHides) {
    open_level(7);
    EXPECT_EQ(w.text("Level_text"), "Level 7");
    EXPECT_EQ(w.text("Level_start"), "Level 7");
    GameObject& title = *w.engine.find_any("Level_start");
    std::vector<int> sizes;
    int hidden_after = -1;
    // One size is recorded per frame until the title is hidden. The limit of 100 frames is above
    // the expected 79, so a title that stays too long fails the checks instead of looping on.
    for (int frame = 0; frame < 100; ++frame) {
        if (!title.active_self()) {
            hidden_after = frame;
            break;
        }
        sizes.push_back(title.text()->font_size);
        w.step();
    }
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front(), 60);
    EXPECT_EQ(sizes.back(), 36);
    for (std::size_t i = 1; i < sizes.size(); ++i) {
        // The size falls from 60 to 36 in steps of 4, which is six drops by frame 18. Comparing
        // neighbouring frames rules out a bigger jump and any growth.
        int drop = sizes[i - 1] - sizes[i];
        EXPECT_TRUE(drop == 0 || drop == 4) << "frame " << i;
    }
    // sizes[k] is the size after k + 1 frames (the first frame ran when the scene opened); the frame
    // counter starts at 1, so frame k + 1 is the counter's value k + 1.
    auto first36 = std::find(sizes.begin(), sizes.end(), 36) - sizes.begin();
    EXPECT_EQ(first36 + 1, 18) << "36 is reached at frame 18";
    EXPECT_EQ(hidden_after + 1, 79) << "the counter reaches 80 after frame 79 and the title goes";
}

TEST_F(MapController, EmptyBoardCompletesTheLevelAndLoadsTheNext) {
    w.world.prefs().set_int("play_time", 4);
    w.session().time_play_bando = 3;
    open_level(1);
    // The counter is set again once the level is open, so the 0 checked later can only come from
    // finishing the level.
    w.session().time_play_bando = 3;
    // Two eggs of colour 3 sit side by side in the top row. Shooting a third of the same colour up
    // the middle makes a group of three, which clears the whole board.
    w.layout({{{12, 6}, 3}, {{12, 8}, 3}});
    w.load_colour(3);
    ASSERT_TRUE(w.shoot({7.0f, 20.0f}));
    EXPECT_EQ(w.shown_count(), 0);
    EXPECT_EQ(w.session().level_text, 2);
    EXPECT_EQ(w.world.prefs().get_int("max_level"), 2);
    EXPECT_EQ(w.world.prefs().get_int("play_time"), 0);
    // Landing the egg only marks the level as finished. The next step handles the mark, clears it
    // and shows the banner, which is why the flag is checked both before and after that step.
    EXPECT_EQ(c().isNewLevel, 1);
    w.step();
    EXPECT_EQ(c().isNewLevel, 0);
    EXPECT_EQ(w.session().time_play_bando, 0);
    EXPECT_TRUE(w.object_shown("Level_complete"));
    EXPECT_TRUE(w.session().finish_banner);
    // The next level loads some frames later. The loop checks that an instance exists before
    // asking for its level, since there may be none while scenes change.
    for (int i = 0; i < 90 && w.engine.screen_name() == "BanDo_Play" && EggsGen_BanDo::instances; ++i) {
        if (grid_owner().level == 2)
            break;
        w.step();
    }
    w.step();
    EXPECT_EQ(w.engine.scene_name(), "Bando_Play") << "the next level is asked for by the shared name";
    EXPECT_EQ(w.engine.screen_name(), "BanDo_Play") << "and the registry keeps the egg map game";
    EXPECT_EQ(grid_owner().level, 2);
    EXPECT_EQ(w.text("Level_text"), "Level 2");
}

TEST_F(MapController, CompletingALowerLevelKeepsTheStoredMaximum) {
    w.world.prefs().set_int("max_level", 9);
    w.world.prefs().set_int("play_time", 4);
    open_level(3);
    w.layout({{{12, 6}, 3}, {{12, 8}, 3}});
    w.load_colour(3);
    ASSERT_TRUE(w.shoot({7.0f, 20.0f}));
    EXPECT_EQ(w.session().level_text, 4);
    // The stored maximum of 9 is above the new level 4, so it stays, and play_time stays with it.
    // In the test above the maximum went up and play_time went to 0.
    EXPECT_EQ(w.world.prefs().get_int("max_level"), 9);
    EXPECT_EQ(w.world.prefs().get_int("play_time"), 4);
}

TEST_F(MapController, NextEggAlwaysShowsAColourOnTheBoard) {
    open_level(12);
    // A fixed seed gives the same row of shots on each run, so a failure can be repeated.
    Random aim(7);
    int landings = 0;
    for (int shot = 0; shot < 40 && c().isLive == 1 && c().isNewLevel == 0; ++shot) {
        // A shot that does not land tells nothing about the next egg and is skipped.
        if (!w.shoot({aim.range(1.0f, 13.0f), 20.0f}))
            continue;
        ++landings;
        std::set<std::string> colours = board_colours();
        // With an empty board or a lost game there is no colour the next egg could match, so the
        // loop ends before the checks.
        if (colours.empty() || c().isLive != 1)
            break;
        EXPECT_TRUE(colours.count(shooter().pre_shooting_ball->name())) << "shot " << shot;
        std::set<std::string> pool;
        for (const std::string& n : shooter().ball_remain_name) {
            // Entries named 9 are not colours on the board and are left out of the comparison.
            if (n != "9")
                pool.insert(n);
        }
        EXPECT_EQ(pool, colours) << "the pool lists every colour on the board once";
    }
    // This guards against a run that passes because hardly any shot landed and the checks above
    // were skipped.
    EXPECT_GT(landings, 5);
}

TEST_F(MapController, ReviveMovesEggsUpWithTheWallWhenTheTopRowsAreFree) {
    open_level(1);
    GameObject& wall = *grid_owner().top_wall;
    // Two descents lower the wall first, so the revive has something to take back.
    grid_owner().Balls_fall();
    grid_owner().Balls_fall();
    float wall_y = wall.position().y;
    w.layout({{{10, 4}, 1}, {{9, 5}, 2}, {{1, 7}, 3}, {{0, 8}, 4}});
    c().isLive = 0;
    c().Reward_Help_watch_full();
    // Eggs move up by two rows and keep column and colour: row 10 goes to 12, 9 to 11 and 1 to 3.
    // The egg in row 0 is removed, which leaves three of the four.
    EXPECT_TRUE(w.shown({12, 4}));
    EXPECT_EQ(w.name({12, 4}), "1");
    EXPECT_TRUE(w.shown({11, 5}));
    EXPECT_TRUE(w.shown({3, 7}));
    EXPECT_EQ(w.shown_in_row(0), 0);
    EXPECT_EQ(w.shown_count(), 3) << "row 0 is emptied, not moved";
    EXPECT_NEAR(wall.position().y, wall_y + 3.6f, 1e-4);
    EXPECT_EQ(grid_owner().topwall_pos_y, 0);
    // The revive sets 2 first, and the next step turns it into 1, the value of a running game.
    EXPECT_EQ(c().isLive, 2);
    w.step();
    EXPECT_EQ(c().isLive, 1);
}

TEST_F(MapController, ReviveWithEggsInTheTopRowsOnlyEmptiesTheBottom) {
    open_level(1);
    GameObject& wall = *grid_owner().top_wall;
    float wall_y = wall.position().y;
    // An egg in row 11 would leave the board if moved up two rows, so nothing moves here. Rows 0
    // to 2 are emptied instead, and the eggs in rows 11 and 3 stay where they are.
    w.layout({{{11, 5}, 1}, {{2, 4}, 2}, {{1, 3}, 3}, {{0, 2}, 4}, {{3, 5}, 5}});
    c().Reward_Help_watch_full();
    EXPECT_TRUE(w.shown({11, 5}));
    EXPECT_TRUE(w.shown({3, 5}));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(w.shown_in_row(r), 0);
    EXPECT_EQ(wall.position().y, wall_y);
    EXPECT_EQ(grid_owner().topwall_pos_y, 0);
}

TEST_F(MapController, RewardedAdvertRevivesTheMapGame) {
    open_level(1);
    // The rewarded advert needs time to load, and the offer only comes up if it is ready when the
    // game is lost. The loop waits up to 1800 frames for it.
    for (int i = 0; i < 60 * 30 && !w.session().is_Reward_already; ++i)
        w.step();
    ASSERT_TRUE(w.session().is_Reward_already);
    // Long past the interstitial pacing: the revived game must not bring one up.
    w.world.run(12.0f);
    w.session().time_to_show_inter = 100.0f;
    // An egg in row 1 is low enough for a single descent to lose the game.
    w.put({1, 3}, 2);
    grid_owner().Balls_fall();
    w.step();
    ASSERT_TRUE(w.object_shown("rewardHelp_board"));
    w.tap("btnWatchVideo");
    for (int i = 0; i < 5 && w.world.ads().showing() == nullptr; ++i)
        w.step();
    ASSERT_NE(w.world.ads().showing(), nullptr);
    w.world.ads().finish();
    w.step(3);
    EXPECT_EQ(w.world.ads().showing(), nullptr) << "no interstitial over the revived game";
    EXPECT_FALSE(w.engine.log().contains("Showing interstitial ad."));
    EXPECT_EQ(c().isLive, 1);
    EXPECT_EQ(w.shown_in_row(0), 0);
    EXPECT_FALSE(w.object_shown("gameOver"));
    EXPECT_EQ(w.engine.time().time_scale, 1.0f);
}

TEST_F(MapController, GameOverStopsTimeAndShowsTheBoard) {
    // With no adverts to fill the request, no reward can be offered, so the loss leads straight to
    // the game-over board. This is set before the level opens, so none is loaded earlier.
    w.world.ads().set_fill(false);
    open_level(1);
    w.put({1, 3}, 2);
    grid_owner().Balls_fall();
    w.step(2);
    EXPECT_EQ(c().isLive, 0);
    EXPECT_TRUE(w.object_shown("gameOver"));
    EXPECT_TRUE(w.object_shown("blackGround"));
    EXPECT_EQ(w.engine.time().time_scale, 0.0f);
}

TEST_F(MapController, PauseLetsAFlyingEggLandButIgnoresReleasesAndSkipsTheDescent) {
    open_level(1);
    // The egg must already be flying when the pause begins, as the test is about one that is
    // caught in mid-flight.
    w.release_at({3.0f, 20.0f});
    ASSERT_TRUE(shooter()._move);
    w.tap("btnPause");
    EXPECT_TRUE(shooter().isPause);
    EXPECT_TRUE(w.object_shown("setting"));
    EXPECT_EQ(w.engine.time().time_scale, 1.0f) << "the map pause does not stop time";
    for (int i = 0; i < 300 && shooter()._move; ++i)
        w.step();
    EXPECT_FALSE(shooter()._move) << "the egg lands normally";
    std::string held = shooter().game_object().name();

    // Releases (here above the settings board) do nothing, and a due descent is skipped.
    w.release_at({2.0f, 27.5f});
    EXPECT_FALSE(shooter()._move);
    // Ten seconds on the counter make a descent due at once. While paused it is dropped and the
    // counter starts over, so skipped descents do not pile up and come down together after Resume.
    grid_owner().time_to_fall = 10.0f;
    w.step();
    EXPECT_EQ(grid_owner().topwall_pos_y, 0);
    EXPECT_LT(grid_owner().time_to_fall, 1.0f);

    w.tap("btnsetting_Resume");
    EXPECT_FALSE(shooter().isPause);
    EXPECT_FALSE(w.object_shown("setting"));
    // The same due descent is set up again, and this time it lowers the wall by its usual 2.
    grid_owner().time_to_fall = 10.0f;
    w.step();
    EXPECT_EQ(grid_owner().topwall_pos_y, 2) << "descents come again after Resume";
    ASSERT_TRUE(w.shoot({7.0f, 20.0f}));
}

TEST_F(MapController, SettingButtonStopsTimeUntilResume) {
    open_level(1);
    w.tap("btnSetting");
    w.step(5);
    // Unlike the pause button, this one freezes time, and it stays frozen over several steps until
    // Resume.
    EXPECT_EQ(w.engine.time().time_scale, 0.0f);
    w.tap("btnsetting_Resume");
    w.step();
    EXPECT_EQ(w.engine.time().time_scale, 1.0f);
}

TEST_F(MapController, RestartCountsAndSlowsTheDescent) {
    open_level(5);
    for (int i = 1; i <= 6; ++i) {
        // The restart button sits on the settings board, so that board is opened first in every
        // round.
        w.tap("btnSetting");
        w.tap("btnsetting_Newbgame");
        EXPECT_EQ(w.session().time_play_bando, i);
        EXPECT_EQ(w.engine.screen_name(), "BanDo_Play");
        w.step();
    }
    // The count of restarts lives in the session and outlasts the scene. After six of them the
    // time between descents has grown to 12, while the level is still 5.
    EXPECT_EQ(grid_owner().time_fall, 12);
    EXPECT_EQ(grid_owner().level, 5);
}

TEST_F(MapController, ButtonsCarrySessionTextsAndLeave) {
    // The texts are set before the level opens, because the labels take them over from the session
    // at that point.
    w.session().txtSelectLevel = "Levels";
    w.session().txtPass_level = "Well done";
    open_level(1);
    EXPECT_EQ(w.text("btnSelectLevel"), "Levels");
    EXPECT_EQ(w.text("btnsetting_SelectLevel"), "Levels");
    EXPECT_EQ(w.text("lblCompleteLevel"), "Well done");
    w.tap("btnSetting");
    w.tap("btnsetting_SelectLevel");
    EXPECT_EQ(w.engine.screen_name(), "Bando_Menu");
    // The settings board had stopped time, so leaving through it has to start time again or the
    // menu would open frozen.
    EXPECT_EQ(w.engine.time().time_scale, 1.0f);
}

}  // namespace
}  // namespace kb::eggs::test

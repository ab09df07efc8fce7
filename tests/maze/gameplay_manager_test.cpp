#include "maze/gameplay_manager.h"

#include <cmath>

#include "maze/maze_art.h"
#include "maze_fixture.h"

namespace kb::maze::testing {
namespace {

using ManagerTest = MazeTest;

int inner_pillars_shown(MazeTest& t, bomber::TileBank& bank) {
    (void)t;
    int n = 0;
    for (int r = 2; r < grid::rows; r += 2) {
        for (int c = 2; c < grid::cols; c += 2)
            n += bank[static_cast<std::size_t>(grid::index(c, r))]->active_self() ? 1 : 0;
    }
    return n;
}

TEST_F(ManagerTest, WithoutFullModeTheSkinAndPillarButtonsAreHiddenAndThePillarsStayHidden) {
    load_classic(1, 0);
    EXPECT_FALSE(manager().man_woman_btn->active_self());
    EXPECT_FALSE(manager().hide_border_btn->active_self());
    EXPECT_EQ(kit_text(manager().hide_border_txt), "Show border");
    EXPECT_TRUE(manager().hide_border);
    EXPECT_EQ(inner_pillars_shown(*this, bank()), 0);
    EXPECT_EQ(kit_text(manager().man_woman_txt), "Crawlix");
    EXPECT_EQ(kit_text(manager().life_remain_txt), "left 3");
    EXPECT_EQ(kit_text(manager().level_txt), "level 1");
    EXPECT_EQ(session->life_left, 3);
}

TEST_F(ManagerTest, InFullModeTheNewModeHidesBothButtonsAndTheClassicModeShowsThem) {
    load_new(1, 1);
    EXPECT_FALSE(manager().man_woman_btn->active_self());
    EXPECT_FALSE(manager().hide_border_btn->active_self());
    EXPECT_EQ(engine.find_any("player_team_btn"), nullptr);
    load_classic(1, 1);
    EXPECT_TRUE(manager().man_woman_btn->active_self());
    EXPECT_TRUE(manager().hide_border_btn->active_self());
    EXPECT_NE(engine.find("player_team_btn"), nullptr);
}

TEST_F(ManagerTest, ThePillarSwitchTwiceWithABombOnAHiddenPillar) {
    load_classic(1, 1);
    clear_field();
    begin_play();
    EXPECT_EQ(inner_pillars_shown(*this, bank()), 28);
    manager()._Hide_show_border();
    EXPECT_TRUE(manager().hide_border);
    EXPECT_EQ(inner_pillars_shown(*this, bank()), 0);
    EXPECT_EQ(kit_text(manager().hide_border_txt), "Show border");
    EXPECT_EQ(tile(4, 4).sprite()->index, art::trail_wall_picture);

    // A bomb on the hidden pillar at (4, 4) makes the cell solid while it lives.
    place_player(4, 4);
    step(1);
    classic().DatBomb();
    step(2);
    EXPECT_TRUE(tile(4, 4).active_self());
    place_player(1, 1);

    // Showing brings every stone back with the stone picture.
    manager()._Hide_show_border();
    EXPECT_FALSE(manager().hide_border);
    EXPECT_EQ(kit_text(manager().hide_border_txt), "Hide border");
    int stones = 0;
    for (GameObject* t : bank()) {
        if (t->name() == tile::stone) {
            ++stones;
            EXPECT_TRUE(t->active_self());
            EXPECT_EQ(t->sprite()->index, art::stone_picture);
        }
    }
    EXPECT_EQ(stones, 80);

    // Hiding again leaves the bomb's cell solid until the bomb explodes, which hides it: no pillar comes
    // back with a bomb.
    manager()._Hide_show_border();
    EXPECT_EQ(inner_pillars_shown(*this, bank()), 1);
    EXPECT_TRUE(tile(4, 4).active_self());
    run(3.1f);
    EXPECT_FALSE(tile(4, 4).active_self());
    EXPECT_EQ(inner_pillars_shown(*this, bank()), 0);
}

TEST_F(ManagerTest, RestartAndNewGameReloadTheModeOfTheGame) {
    struct Case {
        const char* screen;
        bool session_new_mode;
        const char* reloaded;
    };
    const Case cases[] = {
        {session::screens::kMazeClassic, false, session::screens::kMazeClassic},
        {session::screens::kMazeNew, true, session::screens::kMazeNew},
        // Continue plays the classic rules, also after a New Mode game, and restarts as the classic mode.
        {session::screens::kMazeContinue, true, session::screens::kMazeClassic},
        {session::screens::kMazeContinue, false, session::screens::kMazeClassic},
    };
    for (const Case& c : cases) {
        for (void (GamePlay_manager::*action)() :
             {&GamePlay_manager::_Restart, &GamePlay_manager::_newGame}) {
            SCOPED_TRACE(std::string(c.screen) + (c.session_new_mode ? " after New Mode" : ""));
            session->is_new_mode = c.session_new_mode;
            session->run_inter_status = false;
            load(c.screen);
            (manager().*action)();
            EXPECT_TRUE(session->run_inter_status);
            step(1);
            EXPECT_EQ(engine.screen_name(), c.reloaded);
        }
    }
}

TEST_F(ManagerTest, ContinueAfterANewModeGamePlaysTheClassicRules) {
    session->is_new_mode = true;
    load(session::screens::kMazeContinue, 1, 1);
    EXPECT_FALSE(manager().is_new_mode);
    ASSERT_NE(player_action::instances.get(), nullptr);
    EXPECT_EQ(player_action_new::instances.get(), nullptr);
    clear_field();
    begin_play();
    // A flame uncovers the power-up under a brick (the new-mode bricks would ignore it).
    GameObject& brick = make_brick(7, 5, "nomoveB_brick-them_bom");
    step(1);
    engine.instantiate(bomber::path::flame_middle, Vec3{7, 5, 0}, 0.0f);
    step(2);
    EXPECT_EQ(brick.name(), "canmoveB_them_bom");
    // The gate can open and be reached: the level can be won.
    set_tile(3, 1, tile::gate, true);
    classic().enemy_remain = 0;
    step(1);
    place_player(3, 1);
    step(2);
    EXPECT_TRUE(manager().pass_level);
}

TEST_F(ManagerTest, InTheNewModeOnlyPlainBricksBreakAndBecomeEmptyFloor) {
    load_new(1, 1);
    clear_field();
    begin_play();
    GameObject& plain = make_brick(7, 5);
    GameObject& item = make_brick(9, 5, "nomoveB_brick-them_bom");
    GameObject& gate = make_brick(11, 5, tile::gate);
    step(1);
    for (int c : {7, 9, 11})
        engine.instantiate(bomber::path::flame_middle, Vec3{float(c), 5, 0}, 0.0f);
    step(2);
    EXPECT_FALSE(plain.active_self());
    EXPECT_EQ(plain.name(), tile::empty);
    EXPECT_TRUE(item.active_self());
    EXPECT_EQ(item.name(), "nomoveB_brick-them_bom");
    EXPECT_TRUE(gate.active_self());
    EXPECT_EQ(gate.name(), tile::gate);
}

class SwitchTest : public MazeTest {
  protected:
    void answer(std::string_view text) { world_.write_server_file("kabloom-mode-and-1-6-5.txt", text); }
    /// Loads the classic mode without full mode and lets the switch requests finish.
    void play() {
        load_classic(1, 0);
        run(0.5f);
        begin_play();
        step(1);
    }
};

TEST_F(SwitchTest, TheTokenDuringAGameShowsTheEndBoardAndThenTheMainMenu) {
    const struct {
        const char* name;
        bool win;
        bool press;  // the player presses instead of waiting
    } cases[] = {
        {"game over, waited", false, false},
        {"win, waited", true, false},
        {"game over, a press", false, true},
        {"win, a press", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer("kblm and the rest");
        play();
        EXPECT_TRUE(manager().check_full_mode);
        EXPECT_EQ(session->full_mode, 1);
        EXPECT_EQ(prefs().get_int("full_mode_1.6.5"), 1);
        (c.win ? manager().pass_level : manager().time_out) = true;
        step(2);
        ASSERT_EQ(engine.screen_name(), session::screens::kMazeClassic);
        EXPECT_TRUE((c.win ? manager().gameWin : manager().gameOver)->active_self()) << "the result is shown";
        if (c.press) {
            run(0.5f);
            const Vec2 top{static_cast<float>(engine.screen().width) / 2.0f, 2.0f};
            engine.input().queue(PointerEvent{PointerEventKind::down, 0, top});
            step(2);
        } else {
            run(GamePlay_manager::kEndBoardSeconds - 0.2f);
            ASSERT_EQ(engine.screen_name(), session::screens::kMazeClassic) << "read for two seconds";
            run(0.4f);
        }
        EXPECT_EQ(engine.screen_name(), "MainMenu");
        // Next time the switch is asked again, as on a fresh install.
        session->full_mode = 0;
        prefs().set_int("full_mode_1.6.5", 0);
        engine.input().queue(PointerEvent{PointerEventKind::up, 0, {0.0f, 0.0f}});
        step(1);
    }
}

TEST_F(SwitchTest, NeverWhileARewardedAdvertIsAwaited) {
    answer("kblm");
    play();
    manager()._Reward_Help();
    step(3);
    EXPECT_EQ(engine.screen_name(), session::screens::kMazeClassic);
    // Declined or unpaid: the next game over leaves.
    manager().Da_chay_reward_chua = false;
    session->Reward_co_show_khong = false;
    manager().time_out = true;
    step(2);
    EXPECT_TRUE(manager().gameOver->active_self());
    run(GamePlay_manager::kEndBoardSeconds + 0.2f);
    EXPECT_EQ(engine.screen_name(), "MainMenu");
}

TEST_F(SwitchTest, AnyOtherAnswerChangesNothing) {
    for (std::string_view text : {"KBLM", " kblm", "kbl", "nope"}) {
        SCOPED_TRACE(std::string(text));
        answer(text);
        play();
        EXPECT_FALSE(manager().check_full_mode);
        EXPECT_EQ(session->full_mode, 0);
        manager().time_out = true;
        step(2);
        EXPECT_EQ(engine.screen_name(), session::screens::kMazeClassic);
        EXPECT_TRUE(manager().gameOver->active_self());
    }
}

TEST_F(SwitchTest, AFailedRequestLogsOkAndChangesNothing) {
    // No switch file on the server.
    play();
    EXPECT_FALSE(manager().check_full_mode);
    EXPECT_EQ(session->full_mode, 0);
}

TEST(FullModeForGood, ADeviceOnceGrantedStartsEveryRunInFullModeAndAsksTheSwitchNoMore) {
    kb::test::TestWorld world;
    world.prefs().set_int("full_mode_1.6.5", 1);
    bomber::register_module(world.engine);
    register_module(world.engine);
    world.write_server_file("kabloom-mode-and-1-6-5.txt", "kblm");
    auto& session = world.engine.create_object("DontDestroy_manager").add<session::DontDestroy_manager>();
    world.step(1);
    EXPECT_EQ(session.full_mode, 1);
    session.level = 1;
    world.engine.load_scene_now(session::screens::kMazeClassic);
    world.run(0.5f);
    GamePlay_manager& manager = *GamePlay_manager::instances.get();
    EXPECT_FALSE(manager.check_full_mode);
    EXPECT_FALSE(manager.hide_border);
}

}  // namespace
}  // namespace kb::maze::testing

namespace kb::maze::testing {
namespace {

class MazeKeysTest : public MazeTest {
  protected:
    /// Holds a key for half a second and lets it go; returns how far the player moved.
    float walk_with(const std::string& key) {
        const Vec3 before = player_pos();
        press_key(key);
        run(0.5f);
        release_key(key);
        run(0.5f);
        return std::fabs(player_pos().x - before.x) + std::fabs(player_pos().y - before.y);
    }
};

TEST_F(MazeKeysTest, KeysWalkAndBombThroughTheControlsAndAreIgnoredUnderABoardOrOnceTheClockRanOut) {
    load_classic(1, 1);
    clear_field();
    place_player(5, 5);
    run(2.1f);
    EXPECT_GT(walk_with("D"), 0.9f);
    EXPECT_TRUE(manager().start_game);          // the key's release started the game
    EXPECT_FALSE(figure().walker.move_status);  // and stopped the walk at a cell centre

    // Escape opens the settings board and closes it again.
    tap_key("Escape");
    EXPECT_TRUE(manager().setting->active_self());
    EXPECT_EQ(engine.time().time_scale, 0.0f);
    tap_key("Escape");
    EXPECT_FALSE(manager().setting->active_self());
    EXPECT_EQ(engine.time().time_scale, 1.0f);

    // Under the settings board (the game frozen) nothing moves and no bomb is put.
    manager()._Setting();
    EXPECT_EQ(walk_with("A"), 0.0f);
    tap_key("Space");
    EXPECT_EQ(manager().bomb_count, 0);
    manager()._Resume();
    tap_key("Space");
    EXPECT_EQ(manager().bomb_count, 1);
    run(3.6f);

    // A round lost by time: the game goes on under the board, the player does not.
    manager().time_remain_int = 0.01f;
    step(2);
    EXPECT_TRUE(manager().time_up);
    EXPECT_TRUE(manager().gameOver->active_self());
    EXPECT_EQ(walk_with("W"), 0.0f);
    tap_key("Z");
    EXPECT_EQ(manager().bomb_count, 0);
}

}  // namespace
}  // namespace kb::maze::testing

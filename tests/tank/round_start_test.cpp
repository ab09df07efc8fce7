// The start of a tank round and what reaches it: the first press starts only a round that has not
// started, keys are stopped by the boards exactly as touches are, Escape and P open and close the pause
// board, and the enemy counter shows the level's count from the first frame.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/services/simulated_ad_network.h"
#include "tank_world.h"

namespace kb::tank {
namespace {

using test::TankWorld;

/// Presses and lets go of a control as a player does: by a key bound to it, or by a finger on it.
void key(TankWorld& w, const std::string& name) {
    w.engine.input().queue(KeyEvent{name, true});
    w.step(1);
    w.engine.input().queue(KeyEvent{name, false});
    w.step(1);
}

void touch(TankWorld& w, const char* control) {
    GameObject* o = w.engine.find_any(control);
    ASSERT_NE(o, nullptr) << control;
    const Vec2 at = w.engine.screen_rect(*o).centre;
    w.engine.input().queue(PointerEvent{PointerEventKind::down, 0, at});
    w.step(1);
    w.engine.input().queue(PointerEvent{PointerEventKind::up, 0, at});
    w.step(1);
}

/// Every way a player presses the pad and the fire button. (At 960 by 540 the middle boards cover the
/// right arrow's middle, which a finger then cannot reach, so it is pressed by its keys only.) Space is
/// left out: under a board it presses the board's highlighted button.
void press_everything(TankWorld& w) {
    for (const char* k : {"Up", "Left", "Right", "Down", "W", "D", "Z"})
        key(w, k);
    for (const char* c : {"press_Up", "press_Down", "press_Left", "shoot"})
        touch(w, c);
}

bool shown(TankWorld& w, const char* name) {
    GameObject* o = w.engine.find_any(name);
    return o != nullptr && o->active_in_hierarchy();
}

/// An enemy shell right on the eagle.
void shoot_eagle(TankWorld& w) {
    w.put("Prefabs/bullet_enemy", "2", {13.0f, 1.5f, 0.0f});
    w.step(2);
}

/// The round comes to an end (or stops) before any press; no press afterwards sets it going again.
struct Ending {
    const char* name;
    bool advert;
    void (*end)(TankWorld&);
    const char* board;
};

void PrintTo(const Ending& e, std::ostream* out) {
    *out << e.name;
}

class EndedBeforeThePress : public ::testing::TestWithParam<Ending> {};

TEST_P(EndedBeforeThePress, NoPressSetsTheRoundGoingAgain) {
    const Ending& c = GetParam();
    TankWorld w;
    if (!c.advert)
        w.world.ads().set_fill(false);
    w.play(test::kEmptyLevel, 1, false);
    if (c.advert) {
        w.run(20.5f);  // the session checks for a rewarded advert every 10 s
        ASSERT_TRUE(w.session->is_Reward_already);
    }
    ASSERT_EQ(w.tank().wait_to_start, 0) << "nobody has pressed anything";
    c.end(w);
    ASSERT_TRUE(shown(w, c.board));
    ASSERT_FLOAT_EQ(w.engine.time().time_scale, 0.0f);
    // Were the round to go on, enemies would come and this one would drive away.
    if (std::string(c.board) != "go_game_win")
        w.tank().so_luong_enemy = 5;
    GameObject& watcher = w.put("Prefabs/enemy", "1", {5.0f, 20.0f, 0.0f});
    w.step(1);
    const int to_come = w.tank().so_luong_enemy;
    const Vec3 tank_at = w.tank_object().position();
    const Vec3 enemy_at = watcher.position();

    press_everything(w);
    w.run(5.0f);
    EXPECT_FLOAT_EQ(w.engine.time().time_scale, 0.0f) << "the round stays still under its board";
    EXPECT_TRUE(shown(w, c.board));
    EXPECT_EQ(w.tank().so_luong_enemy, to_come) << "no enemy spawns";
    EXPECT_EQ(w.tank_object().position(), tank_at);
    EXPECT_EQ(watcher.position(), enemy_at) << "the enemies stand still";
}

INSTANTIATE_TEST_SUITE_P(
    Tank, EndedBeforeThePress,
    ::testing::Values(Ending{"EagleLostNoAdvert", false, shoot_eagle, "go_game_over"},
                      Ending{"EagleLostAdvertReady", true, shoot_eagle, "go_reward"},
                      Ending{"LastLifeLost", false,
                             [](TankWorld& w) {
                                 w.tank().life_int = 1;
                                 w.tank().bat_tu_status = false;
                                 const Vec3 p = w.tank_object().position();
                                 w.put("Prefabs/bullet_enemy", "2", {p.x, p.y + 1.2f, 0.0f});
                                 w.step(2);
                             },
                             "go_game_over"},
                      Ending{"Won", false,
                             [](TankWorld& w) {
                                 w.tank().check_finish = true;
                                 w.run(5.5f);
                             },
                             "go_game_win"},
                      Ending{"Paused", false, [](TankWorld& w) { touch(w, "go_pause"); }, "pause_board"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoundStart, TheFirstPressStartsARoundEnteredFrozen) {
    for (const char* how : {"Up", "Space", "press_Left", "shoot"}) {
        SCOPED_TRACE(how);
        TankWorld w;
        w.engine.time().time_scale = 0.0f;  // as a board leaves it
        w.play(test::kEmptyLevel, 1);
        w.run(1.0f);
        ASSERT_FLOAT_EQ(w.engine.time().time_scale, 0.0f);
        std::string name(how);
        if (name.rfind("press_", 0) == 0 || name == "shoot")
            touch(w, how);
        else
            key(w, how);
        EXPECT_FLOAT_EQ(w.engine.time().time_scale, 1.0f);
        EXPECT_EQ(w.tank().wait_to_start, 2);
    }
}

TEST(RoundKeys, ThePauseBoardStopsTheKeysAsItStopsTouches) {
    TankWorld w;
    w.play(test::kEmptyLevel, 1, false);
    key(w, "Up");  // the round is going
    ASSERT_FLOAT_EQ(w.engine.time().time_scale, 1.0f);
    w.run(0.5f);
    for (const char* open : {"Escape", "P"}) {
        SCOPED_TRACE(open);
        key(w, open);
        ASSERT_TRUE(shown(w, "pause_board"));
        ASSERT_FLOAT_EQ(w.engine.time().time_scale, 0.0f);
        const Vec3 at = w.tank_object().position();
        for (const char* k : {"Up", "Down", "Left", "Right", "W", "A", "S", "D"}) {
            w.engine.input().queue(KeyEvent{k, true});
            w.step(3);
            EXPECT_FLOAT_EQ(w.engine.time().time_scale, 0.0f) << k << " does not restart the round";
            EXPECT_EQ(w.tank().move_kind, "no") << k;
            w.engine.input().queue(KeyEvent{k, false});
            w.step(1);
        }
        key(w, "Z");
        EXPECT_FALSE(w.tank().shoot_status);
        EXPECT_TRUE(shown(w, "pause_board"));
        EXPECT_EQ(w.tank_object().position(), at);

        // The same key closes the board and the round goes on.
        key(w, open);
        EXPECT_FALSE(shown(w, "pause_board"));
        EXPECT_FLOAT_EQ(w.engine.time().time_scale, 1.0f);

        // Space on the board presses its highlighted Continue, and never the fire button behind it.
        key(w, open);
        ASSERT_TRUE(shown(w, "pause_board"));
        key(w, "Space");
        EXPECT_FALSE(shown(w, "pause_board"));
        EXPECT_FALSE(w.tank().shoot_status);
        EXPECT_FLOAT_EQ(w.engine.time().time_scale, 1.0f);
    }
}

TEST(RoundKeys, ALostRoundIsNotPausedSoItsContinueCannotRestartIt) {
    TankWorld w;
    w.world.ads().set_fill(false);
    w.play(test::kEmptyLevel, 1, false);
    key(w, "Up");
    shoot_eagle(w);
    ASSERT_TRUE(shown(w, "go_game_over"));
    for (const char* open : {"Escape", "P"}) {
        key(w, open);
        EXPECT_FALSE(shown(w, "pause_board")) << open;
    }
    touch(w, "go_pause");
    EXPECT_FALSE(shown(w, "pause_board")) << "nor by a touch";
    EXPECT_FLOAT_EQ(w.engine.time().time_scale, 0.0f);
    EXPECT_TRUE(shown(w, "go_game_over"));
}

TEST(RoundKeys, AfterAnAdvertClosedEarlyThePauseBoardStillLeadsAwayButDoesNotRevive) {
    TankWorld w;
    w.play(test::kEmptyLevel, 1, false);
    key(w, "Up");
    w.run(20.5f);  // the session checks for a rewarded advert every 10 s
    ASSERT_TRUE(w.session->is_Reward_already);
    shoot_eagle(w);
    ASSERT_TRUE(shown(w, "go_reward"));
    touch(w, "OK");
    ASSERT_NE(w.world.ads().showing(), nullptr);
    w.world.ads().close();  // before the reward is earned
    w.step(2);
    ASSERT_FALSE(shown(w, "go_reward"));
    ASSERT_FALSE(shown(w, "go_game_over"));
    key(w, "Escape");
    ASSERT_TRUE(shown(w, "pause_board"));
    key(w, "Escape");
    EXPECT_FALSE(shown(w, "pause_board"));
    EXPECT_FLOAT_EQ(w.engine.time().time_scale, 0.0f) << "Continue does not revive the lost round";
    key(w, "P");
    touch(w, "go_home");
    EXPECT_EQ(w.engine.scene_name(), "home");
}

TEST(RoundCounter, ShowsTheLevelsEnemyCountFromTheFirstFrame) {
    struct Case {
        const char* header;
        const char* shown;
    };
    const Case cases[] = {
        {"+t-6-18-4-12-14", "14"},
        {"+t-6-18-4-12-35", "35"},
        {"+t-6-18-4-12-8", "20"},  // a count of 10 or less leaves the player's 20
        {"no header", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        TankWorld w;
        w.session->level = 1;
        w.session->level_store = 1;
        w.session->map_store = c.header;
        w.engine.load_scene_now("Bando_Play");
        w.step(1);
        ASSERT_TRUE(w.builder().gen_stone_finish);
        GameObject* counter = w.engine.find_any("enemy text");
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(counter->text()->text, c.shown);
        w.run(4.1f);
        EXPECT_EQ(counter->text()->text, std::to_string(std::stoi(c.shown) - 1)) << "then counts down";
    }
}

TEST(RoundCounter, ShowsNoCountWhileTheLevelIsStillOnItsWay) {
    // A level from the level server takes a few frames to come.
    TankWorld w;
    w.world.write_server_file("A_armorix/1.txt", "+t-6-18-4-12-17\n# brick\n+5-5\n");
    w.session->level = 1;
    w.engine.load_scene_now("Bando_Play");
    GameObject* counter = nullptr;
    for (int i = 0; i < 600 && !w.builder().gen_stone_finish; ++i) {
        w.step(1);
        counter = w.engine.find_any("enemy text");
        ASSERT_NE(counter, nullptr);
        if (!w.builder().gen_stone_finish) {
            EXPECT_EQ(counter->text()->text, "") << "frame " << i;
        }
    }
    ASSERT_TRUE(w.builder().gen_stone_finish);
    EXPECT_EQ(counter->text()->text, "17");
}

}  // namespace
}  // namespace kb::tank

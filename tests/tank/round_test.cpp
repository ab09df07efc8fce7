/*
 * Plays whole tank rounds in a headless engine and checks how enemies arrive, how a round is won
 * or lost, and what its buttons do. A test enters a level through TankWorld, changes the player's
 * or builder's fields or calls a button method directly, then advances frames and reads the result
 * from the boards, the stored preferences and the session. Such changes and calls mostly show
 * their effect only in a later frame, so a step or run stands between an action and its check. The
 * two fixtures hold the usual setups: one keeps the enemies still and the tank unhurt, the other
 * enters a round without enemies, with or without an advert ready.
 */
#include <set>

#include <gtest/gtest.h>

#include "platform/services/preferences.h"
#include "platform/services/simulated_ad_network.h"
#include "tank_world.h"

namespace kb::tank {
namespace {

using test::TankWorld;

/// Enemies created so far (each object counted once, whatever its later name).
class EnemyCounter {
  public:
    // Has to be called between frames, because an enemy that is destroyed or dropped from the list
    // before a look is never counted. Ids go into a set, so seeing the same enemy on many frames
    // adds it once.
    void look(TankWorld& w) {
        for (auto& r : w.tank().list_enemy)
            if (GameObject* e = r.get())
                seen_.insert(e->id());
    }
    std::size_t total() const { return seen_.size(); }

  private:
    std::set<std::uint64_t> seen_;
};

TEST(RoundSpawning, IntervalFollowsTheLevel) {
    struct Case {
        int level;
        float interval;
    };
    // The expected values follow 4 - 0.02 * level with a floor of 1.5: level 50 gives 3.0, 124
    // gives 1.52 and 125 reaches the floor. Level 300 would come out at -2 without it.
    for (const Case& c :
         {Case{1, 3.98f}, Case{50, 3.0f}, Case{124, 1.52f}, Case{125, 1.5f}, Case{300, 1.5f}}) {
        TankWorld w;
        w.play(test::kEmptyLevel, c.level);
        EXPECT_NEAR(w.tank().time_gen_enemy, c.interval, 1e-5f) << "level " << c.level;
    }
}

TEST(RoundSpawning, ThreeAtOnceThenOneEachIntervalAtTheThreeSpawnPoints) {
    TankWorld w;
    w.play(test::kEmptyLevel, 1);
    ASSERT_EQ(w.tank().list_enemy.size(), 3u);
    std::vector<float> xs;
    for (auto& r : w.tank().list_enemy) {
        xs.push_back(r->position().x);
        EXPECT_EQ(r->position().y, 25.0f);
        EXPECT_EQ(r->parent()->name(), "group_enemy");
    }
    EXPECT_EQ(xs, (std::vector<float>{1.0f, 13.0f, 25.0f}));
    EXPECT_EQ(w.tank().so_luong_enemy, 20) << "the first three do not count";
    // The two runs straddle the 3.98 s interval of level 1: at 3.9 s there are still three
    // enemies, and 0.15 s more brings the fourth.
    w.run(3.9f);
    EXPECT_EQ(w.tank().list_enemy.size(), 3u);
    w.run(0.15f);
    ASSERT_EQ(w.tank().list_enemy.size(), 4u);
    EXPECT_EQ(w.tank().list_enemy.back()->position().x, 1.0f) << "spawn slots go round";
    EXPECT_EQ(w.tank().so_luong_enemy, 19);
    EXPECT_EQ(w.tank().enemy_txt->text()->text, "19");
}

/// A round with its enemies frozen in place (they neither move nor fire) and a tank that cannot be hurt.
class FrozenRound : public ::testing::Test {
  protected:
    void SetUp() override {
        w.play(test::kEmptyLevel, 1);
        w.tank().a_khoa = true;
        // Both time limits are far longer than any test runs, so neither the freeze nor the
        // protection wears off midway.
        w.tank().max_time_khoa = 1e6f;
        w.tank().max_time_bat_tu = 1e6f;
    }
    /// Drives the tank into a mine power-up: every enemy on the field goes.
    void take_mine() {
        w.put("Prefabs/award", "4", {w.tank_object().position().x, 4.0f, -1.0f});
        w.step(1);
        w.tank().press_UP();
        // The loop waits for the name "award_min" to disappear, not the "4" given above, so the
        // step before the press matters: with no object of that name yet, the loop would end at
        // once. Sixty frames cap the drive if the tank never reaches the power-up.
        for (int i = 0; i < 60 && !w.named("award_min").empty(); ++i)
            w.step(1);
        w.tank().release_all();
        w.step(1);  // the round loop sees the destroyed enemies
    }
    TankWorld w;
};

TEST_F(FrozenRound, TwentyToComeMakeTwentyThreeAndTheWinBoardFiveSecondsAfterTheLast) {
    EnemyCounter count;
    while (w.tank().so_luong_enemy > 0) {
        count.look(w);
        w.step(1);
    }
    // The loop ends on the step that brings the count to 0, so the enemy made in that step still
    // needs one more look. The total is the 3 uncounted first enemies plus the 20 to come.
    count.look(w);
    EXPECT_EQ(count.total(), 23u);
    take_mine();
    EXPECT_TRUE(w.tank().list_enemy.empty());
    EXPECT_TRUE(w.tank().finish_status);
    w.run(4.9f);
    EXPECT_FALSE(w.tank().go_game_win->active_self());
    w.run(0.2f);
    EXPECT_TRUE(w.tank().go_game_win->active_self());
    EXPECT_EQ(w.tank().level, 2);
    EXPECT_EQ(w.world.prefs().get_int("level"), 2);
    EXPECT_FLOAT_EQ(w.engine.time().time_scale, 0.0f);
}

TEST_F(FrozenRound, NoWinWhileEnemiesAreStillToCome) {
    take_mine();
    // Longer than the five-second delay before the win board, so a win wrongly begun by the
    // emptied field would show by now.
    w.run(6.0f);
    EXPECT_FALSE(w.tank().go_game_win->active_self());
    EXPECT_FALSE(w.tank().finish_status);
}

TEST_F(FrozenRound, StoredLevelIsOnlyRaised) {
    w.world.prefs().set_int("level", 9);
    // With none left to come, the three enemies already on the field are the last, and the mine
    // wins the round without playing through the waves.
    w.tank().so_luong_enemy = 0;
    take_mine();
    w.run(5.5f);
    ASSERT_TRUE(w.tank().go_game_win->active_self());
    // Winning level 1 would store 2, as the earlier test shows, but the 9 already there is higher
    // and stays.
    EXPECT_EQ(w.world.prefs().get_int("level"), 9);
}

TEST_F(FrozenRound, NextLevelStartsFrozenUntilTheFirstPress) {
    w.tank().so_luong_enemy = 0;
    take_mine();
    w.run(5.5f);
    ASSERT_TRUE(w.tank().go_game_win->active_self());
    w.tank().game_win_next_Clicked();
    EXPECT_EQ(w.session->level, 2);
    // Set between the click and the next step, since the new scene is entered during that step and
    // needs the text in place. The stored level must match the session's level, here 2.
    w.session->level_store = 2;  // the next level's text comes from the session
    w.session->map_store = test::kEmptyLevel;
    w.step(2);
    ASSERT_EQ(w.tank().level, 2);
    EXPECT_FLOAT_EQ(w.engine.time().time_scale, 0.0f);
    w.run(2.0f);
    for (auto& r : w.tank().list_enemy)
        EXPECT_EQ(r->position().y, 25.0f) << "nothing moves";
    EXPECT_EQ(w.tank().so_luong_enemy, 20);
    w.tank().press_shooting();
    w.step(2);
    EXPECT_EQ(w.tank().wait_to_start, 2);
    EXPECT_FLOAT_EQ(w.engine.time().time_scale, 1.0f);
}

// Losing and the rewarded life
// ------------------------------------------------------------------------------------------------------

class LostRound : public ::testing::Test {
  protected:
    void enter(bool advert) {
        // Comes before the round is entered, so that neither of the two advert checks within the
        // 20.5 s finds one.
        if (!advert)
            w.world.ads().set_fill(false);
        w.play(test::kEmptyLevel, 1, false);
        w.run(20.5f);  // the session checks for a rewarded advert every 10 s
        ASSERT_EQ(w.session->is_Reward_already, advert);
    }
    /// An enemy shell right on the eagle.
    void shoot_eagle() {
        w.put("Prefabs/bullet_enemy", "2", {13.0f, 1.5f, 0.0f});
        w.step(2);
    }
    TankWorld w;
};

TEST_F(LostRound, EagleHitWithAnAdvertReadyOffersTheRewardAndWatchingRestoresTheCastle) {
    enter(true);
    gen_stone& g = w.builder();
    // The castle is damaged in two ways: brick 0 is destroyed, leaving its list entry null, while
    // brick 1 still exists but is renamed and inactive. The restore has to handle both.
    w.engine.destroy(*g.list_brick_castle[0].get());  // as a gun shell does
    g.list_brick_castle[1]->set_name("disable-brick-castle");
    g.list_brick_castle[1]->set_active(false);
    std::vector<GameObject*> foes = {&w.put("Prefabs/enemy", "1", {5.0f, 3.0f, 0.0f}),
                                     &w.put("Prefabs/enemy", "1", {20.0f, 4.0f, 0.0f}),
                                     &w.put("Prefabs/enemy", "1", {20.0f, 6.0f, 0.0f})};
    // Placing an enemy does not enter it in the round's list, which was emptied on entry, so these
    // are added by hand for the reward step to find. Those at heights 3 and 4 are sent to the top
    // corners, and the one at 6 stays.
    for (GameObject* f : foes)
        w.tank().list_enemy.emplace_back(f);
    const int lives = w.tank().life_int;
    shoot_eagle();
    EXPECT_FLOAT_EQ(w.engine.time().time_scale, 0.0f);
    EXPECT_EQ(g.go_eagle->sprite()->index, 35);
    ASSERT_TRUE(w.tank().go_reward->active_self());
    EXPECT_FALSE(w.tank().go_game_over->active_self());

    w.tank().reward_ok_Clicked();
    EXPECT_FALSE(w.tank().go_reward->active_self());
    w.step(1);
    ASSERT_NE(w.world.ads().showing(), nullptr) << "the rewarded advert is in front";
    w.world.ads().finish();
    w.step(2);
    EXPECT_EQ(w.tank().life_int, lives + 1);
    EXPECT_FLOAT_EQ(w.engine.time().time_scale, 1.0f);
    EXPECT_TRUE(w.tank().bat_tu_status);
    EXPECT_EQ(w.tank_object().position().xy(), (Vec2{9.0f, 1.0f}));
    EXPECT_EQ(g.go_eagle->sprite()->index, 34);
    EXPECT_FALSE(w.tank().eagle_is_shooted);
    ASSERT_EQ(g.list_brick_castle.size(), 8u);
    for (auto& r : g.list_brick_castle) {
        ASSERT_NE(r.get(), nullptr) << "the castle comes back whole";
        EXPECT_EQ(r->name(), "brick-castle");
        EXPECT_TRUE(r->active_self());
        EXPECT_EQ(r->sprite()->index, 30);
    }
    EXPECT_EQ(foes[0]->position().xy(), (Vec2{1.0f, 25.0f}));
    EXPECT_EQ(foes[1]->position().xy(), (Vec2{25.0f, 25.0f}));
    EXPECT_EQ(foes[2]->position().xy(), (Vec2{20.0f, 6.0f})) << "only those near the bottom";
}

TEST_F(LostRound, WithoutAnAdvertTheGameOverBoardComesAtOnceAndClearsTheCarriedValues) {
    w.world.prefs().set_int("so_luong_sao", 2);
    w.world.prefs().set_int("sung", 1);
    enter(false);
    shoot_eagle();
    EXPECT_TRUE(w.tank().go_game_over->active_self());
    EXPECT_FALSE(w.tank().go_reward->active_self());
    for (const char* key : {"so_luong_sao", "sung", "thuyen", "life"}) {
        EXPECT_EQ(w.world.prefs().get_int(key), 0) << key;
        // The type is checked as well, so each key must really hold a stored integer 0.
        EXPECT_EQ(w.world.prefs().type_of(key), "int") << key;
    }
}

TEST_F(LostRound, CancelShowsGameOverWithoutClearing) {
    w.world.prefs().set_int("so_luong_sao", 2);
    enter(true);
    shoot_eagle();
    ASSERT_TRUE(w.tank().go_reward->active_self());
    w.tank().reward_cancel_Clicked();
    w.step(1);
    EXPECT_TRUE(w.tank().go_game_over->active_self());
    EXPECT_EQ(w.world.prefs().get_int("so_luong_sao"), 2);
}

TEST_F(LostRound, ShellsInFlightAreCountedAgainAfterTheRewardedEagle) {
    enter(true);
    // The tank stands above the eagle and fires down at it, so the shell that ends the round is
    // the player's own. Bricks 5 and 6 are removed first to open the way.
    w.tank_object().set_position(Vec3{13.0f, 5.0f, 0.0f});
    w.aim('D');
    w.engine.destroy(*w.builder().list_brick_castle[5].get());
    w.engine.destroy(*w.builder().list_brick_castle[6].get());
    w.step(1);
    w.tank().press_shooting();
    w.step(1);
    w.tank().release_shooting();
    w.run(0.5f);
    ASSERT_TRUE(w.tank().go_reward->active_self());
    EXPECT_EQ(w.tank().total_bullet, 0);
}

// Buttons
// ------------------------------------------------------------------------------------------------------

TEST(RoundButtons, BoardsLeadToTheirScenes) {
    struct Case {
        void (player::*click)();
        const char* scene;
    };
    const Case cases[] = {
        {&player::game_over_replay_Clicked, "Bando_Play"},
        {&player::ban_do_Clicked, "Bando_Menu"},
        {&player::f_home, "home"},
        {&player::game_win_next_Clicked, "Bando_Play"},
    };
    for (const Case& c : cases) {
        TankWorld w;
        w.play(test::kEmptyLevel, 3, false);
        (w.tank().*c.click)();
        w.step(1);
        EXPECT_EQ(w.engine.scene_name(), c.scene);
    }
}

TEST(RoundButtons, PadSizeButtonsStayWithinTheirLimits) {
    TankWorld w;
    w.play(test::kEmptyLevel, 1, false);
    const float start = w.tank().x_root;
    w.tank().zoom_small();
    EXPECT_FLOAT_EQ(w.tank().x_root, start - 5.4f) << "189 is above 0.2 H = 108";
    for (int i = 0; i < 100; ++i)
        w.tank().zoom_big();
    // The upper limit is 0.4 * 540 = 216. One more step of 5.4 is allowed because a press made
    // just below the limit may land past it; unlimited, 100 presses would add 540.
    EXPECT_LE(w.tank().x_root, 0.4f * 540.0f + 5.4f + 1e-3f);
    EXPECT_FLOAT_EQ(w.world.prefs().get_real("x_root"), w.tank().x_root);
    EXPECT_FLOAT_EQ(w.engine.find("press_Left")->ui()->size.x, w.tank().x_root / 1.4f);
}

}  // namespace
}  // namespace kb::tank

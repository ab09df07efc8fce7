/*
 * Plays short rounds in a test world and checks how the player's tank moves, fires, takes hits,
 * collects awards and lays out its screen. A test first sets stored preferences and the screen
 * size, then starts the round, which takes them over, then places objects and steps frames. Input
 * goes in through the tank's press and release calls or through queued keys; results are read from
 * the tank's fields, the scene objects, the preferences and the log. The tank starts at (9, 1)
 * facing up, under a shield of five seconds, so a test that needs a hit must first drop the
 * shield.
 */
#include "tank/player.h"

#include <cmath>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "platform/services/preferences.h"
#include "tank_world.h"

namespace kb::tank {
namespace {

using test::TankWorld;

class PlayerTest : public ::testing::Test {
  protected:
    // Kept apart from the fixture's construction so that a test can write preferences or the
    // screen size before the round starts; values written later would miss the round's start.
    void enter(std::string_view map = test::kEmptyLevel) { w.play(map, 1, false); }
    Vec3 pos() { return w.tank_object().position(); }
    /// Steps until `done` holds (at most `limit` frames); false when it never did.
    template <class F>
    bool step_until(F done, int limit = 600) {
        // The condition is tested before each step, so one that already holds costs no frame, and
        // once more after the last step.
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            w.step(1);
        }
        return done();
    }
    TankWorld w;
};

// Movement
// ------------------------------------------------------------------------------------------------------

TEST_F(PlayerTest, TapOnANewDirectionOnlyTurns) {
    // The press is held for one frame, shorter than the 0.1 s turn delay, so the tank has turned
    // but not yet begun to move when it is released.
    enter();
    w.tank().press_Right();
    w.step(1);
    w.tank().release_all();
    w.run(0.3f);
    EXPECT_EQ(pos().xy(), (Vec2{9.0f, 1.0f}));
    EXPECT_EQ(w.tank().bullet_direction, "R");
    EXPECT_FLOAT_EQ(w.tank_object().rotation(), -90.0f);
    EXPECT_EQ(w.tank().move_kind, "no");
}

TEST_F(PlayerTest, TapOnTheFacedDirectionMovesToTheNextWholeUnit) {
    // The tank already faces up, so there is no turn to wait for. The single frame of movement
    // leaves it between units, and it carries on alone from y = 1 to y = 2 after the release.
    enter();
    w.tank().press_UP();
    w.step(1);
    w.tank().release_all();
    w.run(1.0f);
    EXPECT_EQ(pos().xy(), (Vec2{9.0f, 2.0f}));
    EXPECT_EQ(w.tank().move_kind, "no");
}

TEST_F(PlayerTest, QueuedTurnHappensAtTheNextWholeUnit) {
    enter();
    w.tank_object().set_position(Vec3{3.0f, 9.0f, 0.0f});
    w.tank().press_Right();
    w.run(0.5f);  // 0.1 s turn delay, then about 2.3 units
    const float x_before = pos().x;
    ASSERT_GT(x_before, 4.5f);
    // The place must be fractional: on a whole unit, rounding up would give the same x, and a
    // queued turn would look like an immediate one.
    ASSERT_NE(x_before, std::floor(x_before));
    w.tank().press_UP();
    ASSERT_TRUE(step_until([&] { return w.tank().move_kind == "U"; }));
    EXPECT_EQ(pos().x, std::ceil(x_before)) << "settled on the next whole unit";
    EXPECT_EQ(w.tank().bullet_direction, "U");
    // The new direction waits for its own 0.1 s turn delay, so only about 0.2 s of this is
    // movement, enough to pass one unit from y = 9.
    w.run(0.3f);
    EXPECT_GT(pos().y, 10.0f);
    EXPECT_EQ(pos().x, std::ceil(x_before));
}

TEST_F(PlayerTest, ReleasingBeforeTheCrossingEmptiesTheQueueAndStops) {
    enter();
    w.tank_object().set_position(Vec3{3.0f, 9.0f, 0.0f});
    w.tank().press_Right();
    w.run(0.42f);
    const float x_before = pos().x;
    // The turn up is queued here because the tank is between units. The release one frame later
    // comes before the next whole unit, so the tank still rolls on to that unit but keeps facing
    // right.
    w.tank().press_UP();
    w.step(1);
    w.tank().release_all();
    w.run(1.0f);
    EXPECT_EQ(pos().xy(), (Vec2{std::ceil(x_before), 9.0f}));
    EXPECT_EQ(w.tank().bullet_direction, "R");
}

TEST_F(PlayerTest, ReversalTurnsAtOnceAndMovesBackAfterTheDelay) {
    enter();
    w.tank_object().set_position(Vec3{3.0f, 9.0f, 0.0f});
    w.tank().press_Right();
    w.run(0.4f);
    const float x_turn = pos().x;
    w.tank().press_Left();
    // Checked without a step: a reversal changes the facing inside the press call and, unlike a
    // turn to the side, does not wait for a whole unit.
    EXPECT_EQ(w.tank().bullet_direction, "L");
    // 0.08 s is still within the 0.1 s delay; the next 0.3 s goes past it.
    w.run(0.08f);
    EXPECT_FLOAT_EQ(pos().x, x_turn) << "waits during the turn delay";
    w.run(0.3f);
    EXPECT_LT(pos().x, x_turn);
}

TEST_F(PlayerTest, ShortTapOnTheReverseStopsWhereItIs) {
    enter();
    w.tank_object().set_position(Vec3{3.0f, 9.0f, 0.0f});
    w.tank().press_Right();
    w.run(0.4f);
    const float x_turn = pos().x;
    ASSERT_NE(x_turn, std::floor(x_turn));
    w.tank().press_Left();
    // Two frames are about 0.03 s, so the release falls within the turn delay. No movement has
    // begun, and the tank stays at its fractional x instead of rolling to a whole unit.
    w.step(2);
    w.tank().release_all();
    w.run(0.5f);
    EXPECT_FLOAT_EQ(pos().x, x_turn);
    EXPECT_EQ(w.tank().move_kind, "no");
}

// The field is 26 units wide and the tank reaches 1 unit from its centre, which gives the limits 1
// and 25. Going left covers the 8 units from x = 9; going down is blocked at once, as y is already
// 1.
TEST_F(PlayerTest, FieldEdgeKeepsTheCentreWithin1And25) {
    enter();
    w.tank().press_Left();
    w.run(2.0f);
    EXPECT_EQ(pos().xy(), (Vec2{1.0f, 1.0f}));
    EXPECT_EQ(w.tank().move_kind, "no");
    w.tank().release_all();
    w.tank().press_Down();
    w.run(0.5f);
    EXPECT_EQ(pos().xy(), (Vec2{1.0f, 1.0f}));
}

// A quarter centred at 5.5 has its left side at 5, and so has a river tile centred at 6, so the
// tank's centre stops at 5 - 1 = 4. Each case gets a new world, so no tile or flag carries over.
TEST(PlayerTable, BlockingTilesStopTheTankBesideThem) {
    struct Case {
        const char* path;
        const char* name;
        Vec3 at;
        bool boat;
        float stop_x;  // < 0: passes
    };
    const Case cases[] = {
        {"Prefabs/brick", "brick", {5.5f, 9.5f, 1.0f}, false, 4.0f},  // half the tank plus half a quarter
        {"Prefabs/brick", "brick-1", {5.5f, 9.5f, 1.0f}, false, 4.0f},
        {"Prefabs/brick_stone", "stone", {5.5f, 9.5f, 1.0f}, false, 4.0f},
        {"Prefabs/brick_river", "river", {6.0f, 9.0f, 1.0f}, false, 4.0f},
        {"Prefabs/brick_river", "river", {6.0f, 9.0f, 1.0f}, true, -1.0f},
        {"Prefabs/brick_grass", "grass", {5.5f, 9.5f, -1.0f}, false, -1.0f},
        {"Prefabs/brick_snow", "snow", {6.0f, 9.0f, 1.0f}, false, -1.0f},
    };
    for (const Case& c : cases) {
        TankWorld t;
        t.play(test::kEmptyLevel, 1, false);
        t.put(c.path, c.name, c.at);
        // The boat flag is the one difference between the two river rows: with it the tank crosses
        // the water.
        t.tank().a_thuyen = c.boat;
        t.tank_object().set_position(Vec3{2.0f, 9.0f, 0.0f});
        t.aim('R');
        t.tank().press_Right();
        t.run(1.5f);
        const float x = t.tank_object().position().x;
        if (c.stop_x > 0.0f) {
            EXPECT_FLOAT_EQ(x, c.stop_x) << c.name;
        } else {
            // The tiles end at x = 7 at the latest, so a centre beyond 8 means that the whole tank
            // has come out on the far side.
            EXPECT_GT(x, 8.0f) << c.name << " does not block";
        }
    }
}

// The quarter's left side is at 11, less 1 for half the tank gives 10, one unit from the start.
TEST_F(PlayerTest, CastleQuarterAtX11Point5StopsTheTankAtX10) {
    enter();
    w.tank().press_Right();
    w.run(1.0f);
    EXPECT_FLOAT_EQ(pos().x, 10.0f);
    EXPECT_EQ(w.tank().move_kind, "no");
}

TEST_F(PlayerTest, TanksDoNotDriveThroughEachOther) {
    enter();
    GameObject& foe = w.put("Prefabs/enemy", "1", {14.0f, 9.0f, 0.0f});
    // Placed by the test and not by the round, so it has to be entered in the tank's enemy list by
    // hand.
    w.tank().list_enemy.emplace_back(&foe);
    w.tank().a_khoa = true;  // the enemy stands still
    // Far longer than the 2 s run, so the lock cannot run out and let the enemy move.
    w.tank().max_time_khoa = 100.0f;
    w.tank_object().set_position(Vec3{8.0f, 9.0f, 0.0f});
    w.aim('R');
    w.tank().press_Right();
    w.run(2.0f);
    // Two tanks of half width 1 touch when their centres are 2 apart: 14 - 2 = 12. The lower bound
    // shows that the tank did drive up to the enemy; a gap of up to 0.2 is allowed.
    EXPECT_LE(pos().x, 12.0f);
    EXPECT_GE(pos().x, 11.8f);
}

// Firing
// -------------------------------------------------------------------------------------------------------

TEST(PlayerTable, ShellsInFlightFollowTheStars) {
    for (int stars : {0, 1, 3}) {
        TankWorld t;
        // Has to be stored before the round starts, because the shell limit is worked out from it
        // there: 0, 1 and 3 stars give 1, 2 and 4 shells.
        t.world.prefs().set_int("so_luong_sao", stars);
        t.play(test::kEmptyLevel, 1, false);
        ASSERT_EQ(t.tank().max_bullet, stars + 1);
        // Pressed once and never released, so the tank fires as often as its limits let it.
        t.tank().press_shooting();
        std::size_t most = 0;
        std::vector<int> fired_at;
        std::size_t seen = 0;
        for (int f = 0; f < 120; ++f) {
            t.step(1);
            std::size_t n = t.named("bullet").size();
            most = std::max(most, n);
            // A shot is recognised by the list of pending sounds growing, which also catches a
            // shot in a frame where another shell vanishes and the number of shells stays the
            // same.
            if (t.engine.audio().pending().size() > seen) {
                seen = t.engine.audio().pending().size();
                fired_at.push_back(f);
            }
        }
        // Equality checks both sides: the limit is reached within the 120 frames and not passed.
        EXPECT_EQ(most, static_cast<std::size_t>(stars + 1)) << stars << " stars";
        for (std::size_t i = 1; i < fired_at.size(); ++i)
            EXPECT_GE(fired_at[i] - fired_at[i - 1], 12) << "shots at least 0.2 s apart";
    }
}

// Shield
// -------------------------------------------------------------------------------------------------------

TEST_F(PlayerTest, RoundStartsWithAFiveSecondShieldThatBlinks) {
    enter();
    // The pointer is read again after the shield has ended, which relies on the object being
    // switched off then and not destroyed.
    GameObject* shield = w.tank().go_bat_tu.get();
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->name(), "go_bat_tu");
    std::set<int> sprites;
    for (int i = 0; i < 60; ++i) {
        w.step(1);
        sprites.insert(shield->sprite()->index);
    }
    EXPECT_EQ(sprites, (std::set<int>{25, 26}));
    // The 60 frames above were 1 s, so this reaches 4.8 s, just before the end; the next 0.3 s
    // reaches 5.1 s, just after it.
    w.run(3.8f);
    EXPECT_TRUE(w.tank().bat_tu_status);
    EXPECT_TRUE(shield->active_self());
    w.run(0.3f);
    EXPECT_FALSE(w.tank().bat_tu_status);
    EXPECT_FALSE(shield->active_self());
}

TEST_F(PlayerTest, ShieldPickupThreeSecondsInGivesTenSecondsFromThePickup) {
    enter();
    w.run(3.0f);
    w.put("Prefabs/award", "0", {9.0f, 4.0f, -1.0f});
    w.step(1);
    w.tank().press_UP();
    // The maximum changes from 5 to 10 at the pickup, so this stops on the very frame the award is
    // taken and the times below count from there.
    ASSERT_TRUE(step_until([&] { return w.tank().max_time_bat_tu == 10.0f; }, 60));
    w.tank().release_all();
    // More than 12.8 s into the round, so a shield counted from the round's start would have ended
    // already, even one of ten seconds. With the 0.4 s below the time since the pickup is 10.2 s.
    w.run(9.8f);
    EXPECT_TRUE(w.tank().bat_tu_status);
    w.run(0.4f);
    EXPECT_FALSE(w.tank().bat_tu_status);
}

// Enemy shells
// -------------------------------------------------------------------------------------------------------

class PlayerHit : public PlayerTest {
  protected:
    void hit() {
        // Without this the opening shield would absorb the shell, as ShieldIgnoresTheHit shows.
        w.tank().bat_tu_status = false;
        // Three units above the tank's starting place, near enough to arrive within the half
        // second below.
        w.put("Prefabs/bullet_enemy", "2", {9.0f, 4.0f, 0.0f});
        w.run(0.5f);
    }
};

TEST_F(PlayerHit, WithStarsCostsAStarAndTheGunAndBoat) {
    w.world.prefs().set_int("so_luong_sao", 2);
    w.world.prefs().set_int("sung", 1);
    w.world.prefs().set_int("thuyen", 1);
    enter();
    ASSERT_TRUE(w.tank().a_sung);
    ASSERT_TRUE(w.tank().go_thuyen->active_self());
    // One hit takes one star and both extras but no life: two stars become one, the shell limit
    // falls from 3 to 2, and the preferences follow so that the loss lasts beyond this round.
    hit();
    EXPECT_EQ(w.tank().so_luong_sao, 1);
    EXPECT_EQ(w.tank().max_bullet, 2);
    EXPECT_EQ(w.tank_object().sprite()->index, 1);
    EXPECT_EQ(w.tank().life_int, 3);
    EXPECT_FALSE(w.tank().a_sung);
    EXPECT_FALSE(w.tank().go_thuyen->active_self());
    EXPECT_EQ(w.world.prefs().get_int("so_luong_sao"), 1);
    EXPECT_EQ(w.world.prefs().get_int("sung"), 0);
    EXPECT_EQ(w.world.prefs().get_int("thuyen"), 0);
    EXPECT_TRUE(w.named("bullet_enemy").empty());
}

TEST_F(PlayerHit, WithoutStarsCostsALifeAndRespawnsShielded) {
    enter();
    w.tank_object().set_position(Vec3{9.0f, 1.0f, 0.0f});
    hit();
    // No life was stored, so the round began with the default of 3. The field, the preference and
    // the label must all change together.
    EXPECT_EQ(w.tank().life_int, 2);
    EXPECT_EQ(w.world.prefs().get_int("life"), 2);
    EXPECT_EQ(w.tank().life_txt->text()->text, "2");
    EXPECT_TRUE(w.tank().bat_tu_status);
    EXPECT_FLOAT_EQ(w.tank().max_time_bat_tu, 5.0f);
    EXPECT_EQ(pos().xy(), (Vec2{9.0f, 1.0f}));
    // The clock keeps running while lives remain; it stops only in the last life case below.
    EXPECT_FLOAT_EQ(w.engine.time().time_scale, 1.0f);
}

TEST_F(PlayerHit, LastLifeRaisesTheRewardAndFreezesTheClock) {
    w.world.prefs().set_int("life", 1);
    enter();
    // Marks the reward as not yet used, so that going straight to game over comes from having no
    // advert ready.
    w.session->is_Reward_already = false;
    hit();
    EXPECT_EQ(w.tank().life_int, 0);
    EXPECT_FLOAT_EQ(w.engine.time().time_scale, 0.0f);
    EXPECT_TRUE(w.tank().go_game_over->active_self()) << "no advert ready: game over at once";
    EXPECT_EQ(w.world.prefs().get_int("life"), 0);
}

TEST_F(PlayerHit, ShieldIgnoresTheHit) {
    enter();
    // The shell is placed directly because hit() would drop the shield; the half second lies well
    // inside the opening five.
    w.put("Prefabs/bullet_enemy", "2", {9.0f, 4.0f, 0.0f});
    w.run(0.5f);
    EXPECT_EQ(w.tank().life_int, 3);
}

// Power-ups
// -------------------------------------------------------------------------------------------------------

TEST(PlayerTable, PowerUpPickups) {
    // The award is put down under its index as a name and takes the readable name during its first
    // frame. The check runs after the pickup. Index 4 and a star at the limit have tests of their
    // own.
    struct Case {
        int index;
        const char* name;
        std::function<void(TankWorld&)> check;
    };
    const Case cases[] = {
        {0, "award_battu", [](TankWorld& t) { EXPECT_FLOAT_EQ(t.tank().max_time_bat_tu, 10.0f); }},
        {1, "award_khoa", [](TankWorld& t) { EXPECT_TRUE(t.tank().a_khoa); }},
        {2, "award_xeng",
         [](TankWorld& t) {
             EXPECT_TRUE(t.builder().a_xeng);
             // The shovel works on the castle wall itself: its first piece must have turned to
             // stone.
             EXPECT_EQ(t.builder().list_brick_castle[0]->name(), "stone");
         }},
        {3, "award_sao",
         [](TankWorld& t) {
             EXPECT_EQ(t.tank().so_luong_sao, 1);
             EXPECT_EQ(t.tank().max_bullet, 2);
             EXPECT_EQ(t.tank_object().sprite()->index, 1);
             EXPECT_EQ(t.world.prefs().get_int("so_luong_sao"), 1);
         }},
        {5, "award_mang",
         [](TankWorld& t) {
             EXPECT_EQ(t.tank().life_int, 4);
             EXPECT_EQ(t.tank().life_txt->text()->text, "4");
             EXPECT_EQ(t.world.prefs().get_int("life"), 4);
         }},
        {6, "award_sung",
         [](TankWorld& t) {
             EXPECT_TRUE(t.tank().a_sung);
             EXPECT_EQ(t.world.prefs().get_int("sung"), 1);
         }},
        {7, "award_thuyen",
         [](TankWorld& t) {
             EXPECT_TRUE(t.tank().a_thuyen);
             EXPECT_TRUE(t.tank().go_thuyen->active_self());
             EXPECT_EQ(t.world.prefs().get_int("thuyen"), 1);
         }},
    };
    for (const Case& c : cases) {
        TankWorld t;
        t.play(test::kEmptyLevel, 1, false);
        // The shield's maximum starts at 5, so raising it to 100 makes the 10 expected in the
        // first row a value that the pickup must have written.
        t.tank().max_time_bat_tu = 100.0f;
        GameObject& a = t.put("Prefabs/award", std::to_string(c.index), {9.0f, 4.0f, -1.0f});
        t.step(1);
        EXPECT_EQ(a.name(), c.name);
        t.tank().press_UP();
        // Enough time to drive from y = 1 up to the award at y = 4.
        t.run(0.4f);
        t.tank().release_all();
        t.step(2);
        EXPECT_TRUE(t.named(c.name).empty()) << c.name << " is taken";
        c.check(t);
    }
}

// Three stars is the highest count, with 3 + 1 = 4 shells; a fourth star must raise neither
// number.
TEST_F(PlayerTest, StarPickupAtThreeStarsChangesNothing) {
    w.world.prefs().set_int("so_luong_sao", 3);
    enter();
    w.put("Prefabs/award", "3", {9.0f, 4.0f, -1.0f});
    w.step(1);
    w.tank().press_UP();
    w.run(0.4f);
    EXPECT_EQ(w.tank().so_luong_sao, 3);
    EXPECT_EQ(w.tank().max_bullet, 4);
}

TEST_F(PlayerTest, MinePickupDestroysEveryEnemyWithALoudExplosion) {
    enter();
    // All in the top row, far from the tank, so that only the mine can reach them this soon.
    for (float x : {1.0f, 13.0f, 25.0f}) {
        GameObject& e = w.put("Prefabs/enemy", "1", {x, 25.0f, 0.0f});
        w.tank().list_enemy.emplace_back(&e);
    }
    w.put("Prefabs/award", "4", {9.0f, 4.0f, -1.0f});
    w.step(1);
    w.tank().press_UP();
    ASSERT_TRUE(step_until([&] { return w.tank().list_enemy.empty(); }, 60));
    // The enemy list is already empty here, and this extra frame lets the removal of the objects
    // themselves finish before they are looked up.
    w.step(1);
    EXPECT_TRUE(w.named("enemy").empty());
    EXPECT_EQ(w.named("boom_sound").size(), 3u);
}

// Carried values and layout
// ----------------------------------------------------------------------------------------------------------

TEST(PlayerTable, CarriedValuesAtRoundStart) {
    // The first two lines of fields are stored values, the last two what the round makes of them.
    // A stored life of 0 or less becomes 3, and the gun and boat count only when the value is
    // exactly 1, so the 2 in the last row gives neither.
    struct Case {
        int life_pref, stars, sung, thuyen;
        int life, max_bullet;
        bool gun, boat;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 3, 1, false, false},
        {-2, 1, 1, 0, 3, 2, true, false},
        {5, 3, 0, 1, 5, 4, false, true},
        {2, 2, 2, 2, 2, 3, false, false},
    };
    for (const Case& c : cases) {
        TankWorld t;
        t.world.prefs().set_int("life", c.life_pref);
        t.world.prefs().set_int("so_luong_sao", c.stars);
        t.world.prefs().set_int("sung", c.sung);
        t.world.prefs().set_int("thuyen", c.thuyen);
        t.play(test::kEmptyLevel, 7, false);
        EXPECT_EQ(t.tank().life_int, c.life);
        EXPECT_EQ(t.tank().max_bullet, c.max_bullet);
        EXPECT_EQ(t.tank().a_sung, c.gun);
        EXPECT_EQ(t.tank().a_thuyen, c.boat);
        EXPECT_EQ(t.tank().go_thuyen->active_self(), c.boat);
        EXPECT_EQ(t.tank().level, 7);
        EXPECT_EQ(t.tank().level_txt->text()->text, "7");
        EXPECT_EQ(t.tank().life_txt->text()->text, std::to_string(c.life));
    }
}

TEST_F(PlayerTest, LayoutOn960x540) {
    enter();
    player& p = w.tank();
    EXPECT_FLOAT_EQ(p.m_orth, 13.2f);
    EXPECT_FLOAT_EQ(p.joystick_free, 378.0f);
    // Pixels per field unit, about 20.45. The 26 unit field then takes about 531.8 of the 960
    // pixels, S is the 428.2 left over, and R is what the 378 for the pad leaves of that, about
    // 50.2.
    const float d = 270.0f / 13.2f;
    const float S = 960.0f - 26.0f * d;
    const float R = S - 378.0f;
    EXPECT_NEAR(R, 50.18f, 0.01f);
    EXPECT_FLOAT_EQ(w.engine.camera().half_height, 13.2f);
    // The camera moves left of the field's middle at 13, to about 4.99, which draws the field
    // right of the screen's centre and leaves the pad's space on the left.
    EXPECT_NEAR(w.engine.camera().position.x, 13.0f - (S - 2.0f * R) * 0.5f / d, 1e-4f);
    EXPECT_FLOAT_EQ(p.x_root, 189.0f);
    EXPECT_TRUE(w.engine.log().contains("hei = 540 wid = 960 w_unit = 135"));
    GameObject* left = w.engine.find("press_Left");
    // Interface places are measured from the screen's centre, hence minus half the width, 480, and
    // half the height, 270.
    EXPECT_EQ(left->ui()->anchored_position, (Vec2{0.5f * 189.0f - 480.0f, 189.0f - 270.0f}));
    EXPECT_FLOAT_EQ(left->ui()->size.x, 135.0f);
    GameObject* shoot = w.engine.find("shoot");
    EXPECT_NEAR(shoot->ui()->anchored_position.x, 480.0f - R / 2.0f, 1e-3f);
    EXPECT_NEAR(shoot->ui()->size.x, 2.0f * R, 1e-3f);
    EXPECT_EQ(w.engine.find("enemy text")->text()->text, "20");
    EXPECT_NE(w.engine.find("life img"), nullptr);
    EXPECT_NE(w.engine.find(" level text"), nullptr);
    for (const char* board : {"pause_board", "go_reward", "go_game_over", "go_game_win"}) {
        // The boards exist from the start but are switched off, so they are looked up with
        // find_any.
        GameObject* b = w.engine.find_any(board);
        ASSERT_NE(b, nullptr) << board;
        EXPECT_FALSE(b->active_self()) << board;
    }
    EXPECT_EQ(w.engine.find_any("go_reward")->find_child("label")->text()->text,
              "Watch video to get a life?");
    EXPECT_EQ(w.engine.find_any("go_game_win")->find_child("win replay")->text()->text, "Next Level");
}

// At the usual 13.2 the field would take about 591 of the 800 pixels and leave 209, less than the
// 200 + 42 needed at the sides. The view therefore grows to 13 * 600 / 558, about 13.98, where the
// field takes 558.
TEST_F(PlayerTest, NarrowScreenZoomsOutUntilTheFieldFits) {
    w.engine.screen().width = 800;
    w.engine.screen().height = 600;
    enter();
    const float H = 600.0f;
    const float W = 800.0f;
    const float lmin = 200.0f;
    EXPECT_NEAR(w.tank().m_orth, 13.0f * H / (W - lmin - 0.07f * H), 1e-4f);
    const float d = 0.5f * H / w.tank().m_orth;
    EXPECT_NEAR(26.0f * d + lmin + 0.07f * H, W, 1e-2f) << "the field fits exactly";
    EXPECT_NEAR(w.tank().joystick_free, (W - 26.0f * d) - 2.0f * d, 1e-2f);
    bool logged = false;
    for (const std::string& line : w.engine.log().all())
        logged = logged || line.rfind(" l_min = 200 r_min = 42 m_ortho = ", 0) == 0;
    EXPECT_TRUE(logged);
}

TEST_F(PlayerTest, StoredPadSizeBelowATenthOfTheHeightIsIgnored) {
    w.engine.screen().width = 1920;
    w.engine.screen().height = 1080;
    // A tenth of the height is 108, so the stored 50 is too small and half of the free space is
    // used instead.
    w.world.prefs().set_real("x_root", 50.0f);
    enter();
    EXPECT_FLOAT_EQ(w.tank().x_root, w.tank().joystick_free / 2.0f);
    w.tank().zoom_big();
    // One zoom step is a hundredth of the height, 10.8, and the enlarged size is stored at once.
    EXPECT_FLOAT_EQ(w.world.prefs().get_real("x_root"), w.tank().joystick_free / 2.0f + 10.8f);
}

TEST_F(PlayerTest, KeysDriveTheSameOperationsAsThePad) {
    enter();
    // Queued keys take effect in the next step, so each group of events is followed by a frame
    // before anything is checked.
    w.engine.input().queue(KeyEvent{"Up", true});
    w.step(1);
    EXPECT_TRUE(w.tank().press_status);
    EXPECT_EQ(w.tank().move_kind, "U");
    w.engine.input().queue(KeyEvent{"Up", false});
    // Shares a frame with the release of Up: both must be handled, in the order queued.
    w.engine.input().queue(KeyEvent{"Space", true});
    w.step(1);
    EXPECT_FALSE(w.tank().press_status);
    EXPECT_TRUE(w.tank().shoot_status);
    w.engine.input().queue(KeyEvent{"Space", false});
    w.engine.input().queue(KeyEvent{"P", true});
    w.step(1);
    w.engine.input().queue(KeyEvent{"P", false});
    w.step(1);
    EXPECT_FALSE(w.tank().shoot_status);
    EXPECT_TRUE(w.tank().pause_board->active_self());
    EXPECT_FLOAT_EQ(w.engine.time().time_scale, 0.0f);
    // Resuming has to undo both effects of the pause, the stopped clock and the visible board.
    w.tank().play_continue();
    EXPECT_FLOAT_EQ(w.engine.time().time_scale, 1.0f);
    EXPECT_FALSE(w.tank().pause_board->active_self());
}

// With nothing stored the switch reads as 0, which means off. Each toggle must keep three things
// in step: the stored value, the audio pause and the button's picture, 0 for on and 1 for off.
TEST_F(PlayerTest, SoundButtonTogglesTheStoredSwitchAndThePause) {
    enter();
    EXPECT_TRUE(w.engine.audio().paused()) << "sound starts off until first switched on";
    EXPECT_EQ(w.tank().go_sound->sprite()->index, 1);
    w.tank().sound_on_off();
    EXPECT_EQ(w.world.prefs().get_int("sound"), 1);
    EXPECT_FALSE(w.engine.audio().paused());
    EXPECT_EQ(w.tank().go_sound->sprite()->index, 0);
    w.tank().sound_on_off();
    EXPECT_EQ(w.world.prefs().get_int("sound"), 0);
    EXPECT_TRUE(w.engine.audio().paused());
}

}  // namespace
}  // namespace kb::tank

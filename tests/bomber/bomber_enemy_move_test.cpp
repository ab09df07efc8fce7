/*
 * Checks how enemies choose their way, move, and die. The first tests drive the direction chooser
 * alone with a seeded random generator and a set of blocked cells, so each choice can be
 * predicted. The others spawn enemy prefabs in a running round and step the engine. An enemy
 * chooses at cell centres, so these tests put it on a centre with a known direction and only then
 * change tiles or add flames.
 */
#include "bomber/bomber_enemy_move.h"

#include <gtest/gtest.h>

#include <set>

#include "bomber/direction_chooser.h"
#include "bomber_fixture.h"

namespace kb::bomber::testing {
namespace {

// Direction choice alone, on a map of blocked cells around (5, 5).
struct Blocked {
    std::set<std::pair<int, int>> cells;
    // Returns true for a cell that may be entered, that is, one not in the set. A default Blocked
    // is therefore a fully open map.
    bool operator()(int c, int r) const { return cells.count({c, r}) == 0; }
};

// A new chooser heads up. Its counter reads 0 after the first choice and 5 after the sixth, and
// the seventh is the first to use the random generator.
TEST(DirectionChooser, KeepsStraightSixTimesThenStartsFromARandomDirection) {
    DirectionChooser chooser;
    Random random(7);
    Blocked open;
    for (int i = 0; i < 6; ++i) {
        // A copy of the generator taken before the choice must give the same next number as one
        // taken after it. Drawing from copies leaves `random` itself untouched, so the check does
        // not disturb later choices.
        const Random before = random;
        chooser.gen_huong({5, 5, 0}, random, open);
        EXPECT_EQ(chooser.xx, 0);
        EXPECT_EQ(chooser.yy, 1);
        EXPECT_EQ(chooser.times_gen_huong, i);
        // No draw was made: the generator is where it was.
        Random was = before;
        Random now = random;
        EXPECT_EQ(was.range(0, 1 << 30), now.range(0, 1 << 30));
    }
    // The seventh choice draws its start: the generator moves on.
    Random expected = random;
    // Makes the draw in advance on a copy. With every cell open the drawn direction is free, so it
    // is also the one that the chooser stores.
    const int draw = expected.range(0, 4);
    chooser.gen_huong({5, 5, 0}, random, open);
    EXPECT_EQ(chooser.rand_store, draw);
}

TEST(DirectionChooser, ABlockedWayTriesClockwiseThenCounterClockwiseThenBack) {
    struct Case {
        std::set<std::pair<int, int>> blocked;
        int xx, yy;
    };
    const Case cases[] = {
        {{}, 0, 1},                                // straight on, up
        {{{5, 6}}, 1, 0},                          // right
        {{{5, 6}, {6, 5}}, -1, 0},                 // left
        {{{5, 6}, {6, 5}, {4, 5}}, 0, -1},         // back down
        {{{5, 6}, {6, 5}, {4, 5}, {5, 4}}, 0, 0},  // boxed in: stands
    };
    for (const Case& c : cases) {
        DirectionChooser chooser;
        // Sets the previous direction to up, so that straight on means (0, 1) in every case.
        // Turning back down is accepted only after both sides have failed.
        chooser.xx_store = 0;
        chooser.yy_tore = 1;
        Random random(1);
        chooser.gen_huong({5, 5, 0}, random, Blocked{c.blocked});
        EXPECT_EQ(chooser.xx, c.xx);
        EXPECT_EQ(chooser.yy, c.yy);
    }
}

TEST(DirectionChooser, TurningBackCountsAsTheSameAxisAndATurnResetsTheCount) {
    DirectionChooser chooser;
    Random random(1);
    chooser.xx_store = 0;
    chooser.yy_tore = -1;
    // Up after down stays on the vertical axis, so the count goes from 2 to 3. The second call
    // uses the direction left by the first, and its turn to the right sets the count to 0.
    chooser.times_gen_huong = 2;
    chooser.gen_huong({5, 5, 0}, random, Blocked{});  // up after down
    EXPECT_EQ(chooser.times_gen_huong, 3);
    chooser.gen_huong({5, 5, 0}, random, Blocked{{{5, 6}}});  // right after up
    EXPECT_EQ(chooser.times_gen_huong, 0);
}

class EnemyTest : public BomberTest {
  protected:
    void SetUp() override {
        load_round(1);
        clear_field();
        begin_play();
        place_player(1, 1);
        step(1);
    }
    // The enemy has already chosen and perhaps moved when this returns, so a test that needs an
    // exact start must call aim() afterwards.
    bomber_enemy_move& spawn(int kind, int c, int r) {
        GameObject* e = engine.instantiate("Prefab_all/enemy" + std::to_string(kind) + "_bomber",
                                           Vec3{float(c), float(r), 0.0f}, 0.0f);
        step(1);  // starts and takes its first step
        return *e->get<bomber_enemy_move>();
    }
    /// Points the enemy at (c, r) straight in a direction, as a choice at that centre would.
    void aim(bomber_enemy_move& e, int c, int r, int xx, int yy) {
        e.game_object().set_position(Vec3{float(c), float(r), 0.0f});
        e.chooser.xx = xx;
        e.chooser.yy = yy;
        // Keeps the direction number in line with the step: up 0, right 1, down 2, left 3.
        // Standing still (0, 0) also falls through to 3.
        e.chooser.rand_store = yy == 1 ? 0 : xx == 1 ? 1 : yy == -1 ? 2 : 3;
    }
};

TEST_F(EnemyTest, KindsWalkAtTheirSpeedTimesTheLevelFactor) {
    struct Case {
        int kind;
        int level;
        float speed;
    };
    // Each kind is 0.2 faster than the one before, from 1.4 to 2.2 at level 1. Level 100 doubles
    // the speed, so kind 0 reaches 2.8.
    for (const Case& c : {Case{0, 1, 1.4f}, Case{0, 100, 2.8f}, Case{1, 1, 1.6f}, Case{2, 1, 1.8f},
                          Case{3, 1, 2.0f}, Case{4, 1, 2.2f}}) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " level " << c.level);
        load_round(c.level);
        clear_field();
        bomber_enemy_move& e = spawn(c.kind, 5, 1);
        EXPECT_FLOAT_EQ(e.speed, c.speed);
        aim(e, 5, 1, 0, 1);
        // Thirty frames are half a second, so kind 0 climbs 0.7 cells at level 1. At level 100 it
        // climbs 1.4, crossing the centre of (5, 2) without leaving its column.
        step(30);
        EXPECT_NEAR(e.game_object().position().y, 1.0f + 0.5f * c.speed, 0.03f);
        EXPECT_EQ(e.game_object().position().x, 5.0f);
        EXPECT_EQ(e.pass_brick, c.kind == 4);
        EXPECT_EQ(e.game_object().local_scale, (Vec3{3, 3, 1}));
    }
}

TEST_F(EnemyTest, BrickPassingEnemiesCrossBricksAndBombsButNotPowerUps) {
    // Column 5 above (5, 5), walled in: a brick, a bomb cell, floor, then a revealed power-up.
    for (auto [c, r] : {std::pair{4, 5}, std::pair{6, 5}, std::pair{5, 4}, std::pair{4, 7}, std::pair{6, 7}})
        set_tile(c, r, tile::stone);
    set_tile(5, 6, tile::brick);
    set_tile(5, 7, tile::brick);
    set_tile(5, 9, "canmoveB_bom_dai");
    // Kind 4 passes the two bricks at rows 6 and 7 and turns at row 8, below the power-up on row
    // 9. Kind 0 cannot enter row 6 and stays at row 5.
    for (int kind : {4, 0}) {
        SCOPED_TRACE(kind);
        // Boxed in at first (the first choice is made before brick-passing is known), then it chooses
        // every frame.
        bomber_enemy_move& e = spawn(kind, 5, 5);
        float highest = 0.0f;
        for (int i = 0; i < 300 && !e.game_object().is_destroyed(); ++i) {
            step(1);
            highest = std::max(highest, e.game_object().position().y);
            EXPECT_EQ(e.game_object().position().x, 5.0f);
        }
        // An exact comparison is possible because an enemy is set on the cell centre itself when
        // it arrives, with no overshoot.
        EXPECT_EQ(highest, kind == 4 ? 8.0f : 5.0f);
        engine.destroy(e.game_object());
        step(1);
    }
}

TEST_F(EnemyTest, ABombOnTheCellBeingEnteredLeftwardSendsItBack) {
    bomber_enemy_move& e = spawn(0, 7, 5);
    // The direction is fixed while the cell is still free, and the tile is set afterwards, so the
    // enemy meets an obstacle that its choice did not know of.
    aim(e, 7, 5, -1, 0);
    set_tile(6, 5, tile::brick);  // a bomb lies on the cell it is about to enter
    step(1);
    EXPECT_EQ(e.game_object().position(), (Vec3{7, 5, 0}));
    // Any direction but left will do, including standing still.
    EXPECT_FALSE(e.chooser.xx == -1 && e.chooser.yy == 0);
}

TEST_F(EnemyTest, WalkingRightIntoABombCellGoesOnToTheNextCentre) {
    bomber_enemy_move& e = spawn(0, 5, 5);
    aim(e, 5, 5, 1, 0);
    step(1);
    // Set only after the enemy is under way. Unlike the leftward case, it is not sent back but
    // finishes the cell. At 1.4 cells a second that takes about 43 frames, within the 60 allowed
    // below.
    set_tile(6, 5, tile::brick);
    bool reached = false;
    for (int i = 0; i < 60 && !reached; ++i) {
        step(1);
        reached = e.game_object().position().x == 6.0f;
    }
    EXPECT_TRUE(reached);
}

TEST_F(EnemyTest, AFlameKillsScoresAndShakesOnce) {
    struct Case {
        int flames;
        int points;
    };
    // Each flame scores 100 points and leaves its own "enemy_die" object, but the enemy is taken
    // off the remaining count once, so two flames still lead from 5 to 4.
    for (const Case& c : {Case{1, 100}, Case{2, 200}}) {
        SCOPED_TRACE(c.flames);
        // Starts a new round, so that score effects and flames of the first case do not count in
        // the second.
        SetUp();
        session->score_int = 0;
        player().enemy_remain = 5;
        bomber_enemy_move& e = spawn(0, 5, 5);
        // A zero direction keeps the enemy standing on the cell where the flames are placed.
        aim(e, 5, 5, 0, 0);
        // The enemy is destroyed in the next step and `e` must not be used after it; the Ref can
        // still be asked.
        Ref<GameObject> enemy = &e.game_object();
        for (int i = 0; i < c.flames; ++i)
            engine.instantiate("Prefab_all/explo_giua", Vec3{5, 5, 0}, 0.0f);
        step(1);
        EXPECT_FALSE(enemy);
        EXPECT_EQ(player().enemy_remain, 4);
        EXPECT_EQ(session->score_int, c.points);
        EXPECT_EQ(manager().score_txt->text()->text, "score " + std::to_string(c.points));
        EXPECT_TRUE(manager().chaos_status);
        EXPECT_EQ(named("enemy_die").size(), static_cast<std::size_t>(c.flames));
        run(0.8f);
        EXPECT_TRUE(named("enemy_die").empty());
    }
}

TEST_F(EnemyTest, AnEnemyOutsideTheInnerFieldIsRemovedUnscored) {
    player().enemy_remain = 3;
    session->score_int = 0;
    // Column 0.3 lies outside the inner field, so the enemy is removed without a flame. It still
    // leaves the remaining count, 3 to 2, but gives no points.
    GameObject* e = engine.instantiate("Prefab_all/enemy0_bomber", Vec3{0.3f, 5, 0}, 0.0f);
    Ref<GameObject> enemy = e;
    step(2);
    EXPECT_FALSE(enemy);
    EXPECT_EQ(player().enemy_remain, 2);
    EXPECT_EQ(session->score_int, 0);
}

}  // namespace
}  // namespace kb::bomber::testing

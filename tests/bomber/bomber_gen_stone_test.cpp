/*
 * Builds rounds at chosen levels and seeds and checks the finished field, its enemies and what the
 * build passes to the player and the session. load_round writes the level into the session, loads
 * the scene and steps one frame, and the tests then read tiles through bank() and tile() and
 * enemies through enemies(). Whatever the build depends on, such as the random seed or the session
 * flags, therefore has to be set before load_round.
 */
#include "bomber/bomber_gen_stone.h"

#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <set>

#include "bomber/bomber_enemy_move.h"
#include "bomber_fixture.h"

namespace kb::bomber::testing {
namespace {

using GenStoneTest = BomberTest;

// Both ends count, so this covers the nine cells just inside the ring at column and row 1 to 3.
bool in_corner(int c, int r) {
    return c >= 1 && c <= 3 && r >= 1 && r <= 3;
}

TEST_F(GenStoneTest, FieldFollowsTheBuildRulesForManySeeds) {
    for (std::uint64_t seed : {1u, 2u, 3u, 17u, 99u}) {
        SCOPED_TRACE(seed);
        // Seeding comes before the load because the build draws from this generator; the rules
        // below must hold whatever it draws.
        engine.random().seed(seed);
        load_round(1);
        // Seventeen columns by eleven rows. A wrong size ends the test here, since the loop
        // indexes up to 186.
        ASSERT_EQ(bank().size(), 187u);
        int stones = 0, gates = 0, items = 0;
        for (int i = 0; i < 187; ++i) {
            const GameObject& t = *bank()[static_cast<std::size_t>(i)];
            // Tiles lie row by row from the bottom: index 35 is column 1, row 2.
            const int c = i % 17, r = i / 17;
            EXPECT_EQ(t.position(), (Vec3{static_cast<float>(c), static_cast<float>(r), 0.0f})) << i;
            EXPECT_EQ(t.parent(), engine.find("group_brick"));
            const bool ring_or_pillar = r == 0 || r == 10 || c == 0 || c == 16 || (r % 2 == 0 && c % 2 == 0);
            EXPECT_EQ(t.name() == tile::stone, ring_or_pillar) << i;
            stones += t.name() == tile::stone;
            gates += t.name() == tile::gate;
            // The gate is left out explicitly, so it is counted in `gates` and never as an item.
            items += t.name().rfind(tile::hidden_prefix, 0) == 0 && t.name() != tile::gate;
            EXPECT_NE(t.name(), tile::reserved);
            // Seven of the nine corner cells must be empty: (2, 2) is a pillar because both its
            // coordinates are even, and (3, 3) holds a brick.
            if (in_corner(c, r) && !(c == 2 && r == 2) && !(c == 3 && r == 3)) {
                EXPECT_EQ(t.name(), tile::empty) << i;
                EXPECT_FALSE(t.active_self()) << i;
            }
            if (t.name() == tile::empty) {
                EXPECT_FALSE(t.active_self());
            }
        }
        // The ring has 2 * 17 + 2 * 9 = 52 cells, and the even columns 2 to 14 crossed with the
        // even rows 2 to 8 give 28 pillars.
        EXPECT_EQ(stones, 80);
        EXPECT_EQ(gates, 1);
        EXPECT_EQ(items, 10);
        // Together with the pillars at (2, 4) and (4, 2), these three bricks close off the empty
        // corner.
        for (auto [c, r] : {std::pair{1, 4}, std::pair{4, 1}, std::pair{3, 3}}) {
            EXPECT_TRUE(tile(c, r).active_self());
            EXPECT_TRUE(tile::brick_like(tile(c, r).name())) << tile(c, r).name();
        }
        for (GameObject* e : enemies()) {
            const Vec3 p = e->position();
            EXPECT_FALSE(in_corner(static_cast<int>(p.x), static_cast<int>(p.y)));
        }
    }
}

TEST_F(GenStoneTest, IndexLayoutAndGetPos) {
    load_round(1);
    struct Case {
        int index;
        Vec3 position;
    };
    // The four corners of the field, all on the ring and so all stone; 186 is 10 * 17 + 16.
    for (const Case& c :
         {Case{0, {0, 0, 0}}, Case{186, {16, 10, 0}}, Case{17, {0, 1, 0}}, Case{170, {0, 10, 0}}}) {
        EXPECT_EQ(bomber_gen_stone::getPos(c.index), c.position);
        EXPECT_EQ(bank()[static_cast<std::size_t>(c.index)]->name(), tile::stone);
    }
}

TEST_F(GenStoneTest, EnemiesOfEachKindPerLevel) {
    struct Case {
        int level;
        std::array<int, 5> kinds;
    };
    // Levels of zero or less build the same enemies as level 1, and level 500 the same fifteen as
    // level 21.
    const Case cases[] = {
        {1, {6, 0, 0, 0, 0}},  {0, {6, 0, 0, 0, 0}},  {-4, {6, 0, 0, 0, 0}},  {8, {3, 1, 1, 1, 1}},
        {20, {2, 2, 2, 4, 2}}, {21, {3, 3, 3, 3, 3}}, {500, {3, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        load_round(c.level);
        std::array<int, 5> seen{};
        for (GameObject* e : enemies()) {
            // kind_of gives a digit character; the two range checks keep it a valid index into
            // `seen`.
            const int kind = bomber_enemy_move::kind_of(e->name()) - '0';
            ASSERT_GE(kind, 0);
            ASSERT_LT(kind, 5);
            ++seen[static_cast<std::size_t>(kind)];
            // Placed on empty floor as built.
            const Vec3 p = e->position();
            const GameObject& t = tile(static_cast<int>(p.x), static_cast<int>(p.y));
            EXPECT_EQ(t.name(), tile::empty);
            EXPECT_FALSE(t.active_self());
        }
        EXPECT_EQ(seen, c.kinds);
        int total = 0;
        for (int k : c.kinds)
            total += k;
        EXPECT_EQ(player().enemy_remain, total);
        EXPECT_EQ(static_cast<int>(gen().EnemyBank.size()), total);
    }
}

TEST_F(GenStoneTest, EnemySpeedFactorStepsEveryHundredLevels) {
    struct Case {
        int level;
        float factor;
        float kind0_speed;
    };
    // In these cases the factor is 1 + level / 100 in whole numbers, so 99 still gives 1 and 100
    // gives 2; kind 0 moves at 1.4 times the factor.
    for (const Case& c :
         {Case{1, 1, 1.4f}, Case{99, 1, 1.4f}, Case{100, 2, 2.8f}, Case{199, 2, 2.8f}, Case{200, 3, 4.2f}}) {
        SCOPED_TRACE(c.level);
        load_round(c.level);
        EXPECT_EQ(gen().enemy_speed, c.factor);
        for (GameObject* e : enemies()) {
            if (bomber_enemy_move::kind_of(e->name()) == '0') {
                EXPECT_FLOAT_EQ(e->get<bomber_enemy_move>()->speed, c.kind0_speed);
            }
        }
    }
}

TEST_F(GenStoneTest, EnemyRemainCountsOnlyEnemiesThatExist) {
    load_round(21);
    // No empty floor left: every further placement is skipped and counted as nothing.
    for (GameObject* t : bank()) {
        // Enemies go on hidden empty tiles, so showing them all leaves no place to put one.
        if (t->name() == tile::empty)
            t->set_active(true);
    }
    const std::size_t before = gen().EnemyBank.size();
    EXPECT_EQ(gen().gen_enemy(21), 0);
    EXPECT_EQ(gen().EnemyBank.size(), before);
}

TEST_F(GenStoneTest, BuildHandsTheFieldOverAndAsksForAnInterstitial) {
    // The session's own advert pacing would consume the request; keep it still to see the request.
    session->enabled = false;
    // Cleared first, so that a true value afterwards can only have been set during the load.
    session->run_inter_status = false;
    load_round(3);
    // The pointers are compared, not the contents: player and generator must share one bank for
    // tile changes to reach both.
    EXPECT_EQ(player().tileBank.get(), gen().tileBank.get());
    EXPECT_TRUE(session->run_inter_status);
}

TEST_F(GenStoneTest, StateListsEveryTile) {
    load_round(1);
    nlohmann::json out;
    gen().write_state(out);
    ASSERT_EQ(out["tileBank"].size(), 187u);
    EXPECT_EQ(out["tileBank"][0]["name"], "nomoveB_stone");
    // Index 18 is cell (1, 1), inside the corner that is kept empty.
    EXPECT_EQ(out["tileBank"][18]["name"], "nomove_offoff");
    EXPECT_EQ(out["tileBank"][18]["shown"], false);
    EXPECT_EQ(out["Enemy_spawn"].size(), 5u);
    EXPECT_EQ(out["enemy_speed"], 1.0);
}

}  // namespace
}  // namespace kb::bomber::testing

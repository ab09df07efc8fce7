/*
 * Checks the field that a maze level starts with: stones, bricks, hidden items, the gate and the
 * enemies, in both the classic and the new mode. Each test loads a level through the fixture, then
 * reads the tiles, the generator, the manager and the player's own copies of the data. The layout
 * is drawn from the engine's random numbers, so the test that compares the two modes sets the same
 * seed before each load.
 */
#include "maze/gen_stone_new.h"

#include "maze/maze_art.h"
#include "maze_fixture.h"

namespace kb::maze::testing {
namespace {

using GenStoneNewTest = MazeTest;

// Pillars stand where column and row are both even, inside the outer ring: columns 2 to 14 and
// rows 2 to 8 give 7 x 4 = 28.
bool inner_pillar(int c, int r) {
    return c > 0 && c < grid::cols && r > 0 && r < grid::rows && c % 2 == 0 && r % 2 == 0;
}

// The 80 stones are 52 in the ring and 28 inner pillars. Without full mode the pillars still exist
// under the stone name but are inactive, which leaves 52 shown.
TEST_F(GenStoneNewTest, FullModeDecidesThePillarsAndThePowerUpsButNeverTheGate) {
    struct Case {
        int full_mode;
        int stones_shown;
        int power_ups;
    };
    for (const Case& c : {Case{0, 52, 0}, Case{1, 80, 10}}) {
        SCOPED_TRACE(c.full_mode);
        load_classic(1, c.full_mode);
        int stones = 0, shown = 0, power_ups = 0, gates = 0, hidden_pillars = 0;
        for (int r = 0; r <= grid::rows; ++r) {
            for (int col = 0; col <= grid::cols; ++col) {
                const GameObject& t = tile(col, r);
                if (t.name() == tile::stone) {
                    ++stones;
                    shown += t.active_self() ? 1 : 0;
                    hidden_pillars += inner_pillar(col, r) && !t.active_self() ? 1 : 0;
                    ASSERT_NE(t.sprite(), nullptr);
                    EXPECT_EQ(t.sprite()->sheet, art::block_stone);
                    EXPECT_EQ(t.sprite()->index, art::trail_wall_picture);
                }
                gates += t.name() == tile::gate ? 1 : 0;
                // `rfind` from position 0 can match only at the start, so this is a prefix test.
                // The gate is left out because it has its own count.
                power_ups += t.name().rfind(tile::hidden_prefix, 0) == 0 && t.name() != tile::gate ? 1 : 0;
            }
        }
        EXPECT_EQ(stones, 80);
        EXPECT_EQ(shown, c.stones_shown);
        EXPECT_EQ(hidden_pillars, c.full_mode ? 0 : 28);
        EXPECT_EQ(power_ups, c.power_ups);
        EXPECT_EQ(gates, 1);
        // The manager knows the pillars are hidden without full mode.
        EXPECT_EQ(manager().hide_border, c.full_mode == 0);
    }
}

// Pictures run on from one tile to the next in bank order and wrap after 19, as in 18, 19, 0, 1.
// Inactive tiles are collected too: the cleared start-corner cells used up pictures, and skipping
// them would leave holes in the sequence.
TEST_F(GenStoneNewTest, BricksAndStartCornerCellsShowTheFruitPicturesInIndexOrder) {
    for (int seed_level : {1, 2, 3}) {
        load_classic(seed_level);
        std::vector<int> pictures;
        for (const GameObject* t : bank()) {
            if (t->sprite() && t->sprite()->sheet == art::block_fruit)
                pictures.push_back(t->sprite()->index);
        }
        ASSERT_GT(pictures.size(), 20u);  // enough to wrap from 19 to 0
        EXPECT_EQ(pictures.front(), gen().fruit_start);
        for (std::size_t i = 1; i < pictures.size(); ++i)
            EXPECT_EQ(pictures[i], (pictures[i - 1] + 1) % 20) << i;
        // The seven start-corner cells took pictures too, and are free floor after the build.
        for (auto [c, r] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 1}, std::pair{1, 2},
                            std::pair{3, 2}, std::pair{1, 3}, std::pair{2, 3}}) {
            // Clearing a start cell changes its name and hides it but leaves its sprite. (2, 2) is
            // not in the list because it is a pillar cell.
            EXPECT_EQ(tile(c, r).name(), tile::empty);
            EXPECT_FALSE(tile(c, r).active_self());
            ASSERT_NE(tile(c, r).sprite(), nullptr);
            EXPECT_EQ(tile(c, r).sprite()->sheet, art::block_fruit);
        }
    }
}

// Levels 99 and 100 sit on either side of the step in the speed factor from 1 to 2, while the
// number of enemies stays at 15.
TEST_F(GenStoneNewTest, TheSessionLevelGivesTheEnemiesAndTheirSpeedFactor) {
    struct Case {
        int level;
        std::size_t enemies;
        float factor;
    };
    for (const Case& c : {Case{1, 6, 1.0f}, Case{21, 15, 1.0f}, Case{99, 15, 1.0f}, Case{100, 15, 2.0f}}) {
        SCOPED_TRACE(c.level);
        load_classic(c.level, 1);
        EXPECT_EQ(gen().enemy_speed, c.factor);
        EXPECT_EQ(gen().EnemyBank.size(), c.enemies);
        // A kill takes one off this count, so it has to start equal to the enemies really on the
        // field.
        EXPECT_EQ(classic().enemy_remain, static_cast<int>(c.enemies));
        EXPECT_EQ(enemies().size(), c.enemies);
    }
}

TEST_F(GenStoneNewTest, TheNewModeLaysOnlyBricksALoopCanBreakAndStartsNoEnemySealedIn) {
    for (int full_mode : {0, 1}) {
        // No loop encloses a cell beside the ring; with the pillars up the third columns stay open too.
        auto brick_free = [&](int c, int r) {
            // These are the rows and columns next to the ring. For example, (3, 3) may hold a
            // brick without full mode but must be free with it, since column 3 joins the list.
            return r == 1 || r == 9 || c == 1 || c == 15 || (full_mode == 1 && (c == 3 || c == 13));
        };
        for (std::uint64_t seed : {1u, 17u, 37u, 203u}) {
            SCOPED_TRACE(::testing::Message() << "full mode " << full_mode << " seed " << seed);
            // Copies the layout into plain flags, one per tile in bank order, so the classic field
            // can still be compared after the new mode has been loaded.
            auto bricks = [&] {
                std::vector<bool> out;
                for (const GameObject* t : bank())
                    out.push_back(t->active_self() && tile::brick_like(t->name()));
                return out;
            };
            engine.random().seed(seed);
            load_classic(1, full_mode);
            const std::vector<bool> classic_bricks = bricks();
            // Seeding again makes the second load draw the same numbers; without it the two fields
            // would differ by chance.
            engine.random().seed(seed);
            load_new(1, full_mode);
            const std::vector<bool> new_bricks = bricks();
            for (int r = 1; r < grid::rows; ++r) {
                for (int c = 1; c < grid::cols; ++c) {
                    const std::size_t i = static_cast<std::size_t>(grid::index(c, r));
                    // Elsewhere the draws fall as in the classic mode.
                    EXPECT_EQ(new_bricks[i], brick_free(c, r) ? false : classic_bricks[i]) << c << "," << r;
                    const std::string& name = tile(c, r).name();
                    // Checked on each inner cell, with or without a brick: the new mode hides
                    // neither power-ups nor a gate.
                    EXPECT_TRUE(name.rfind(tile::hidden_prefix, 0) != 0)
                        << "power-up or gate at " << c << "," << r;
                }
            }
            EXPECT_FALSE(tile(4, 1).active_self());
            EXPECT_FALSE(tile(1, 4).active_self());
            // Column 3 is kept free only while the pillars are up, so the same cell is solid
            // without full mode.
            EXPECT_EQ(tile(3, 3).active_self(), full_mode == 0);
            // Every enemy starts on floor the player can walk to.
            const auto reached = grid::flood([](auto&& visit) { visit(1, 1); },
                                             [&](int c, int r) { return !tile(c, r).active_self(); });
            // Level 1 starts six enemies; an empty list would let the loop below pass without
            // checking anything.
            ASSERT_EQ(enemies().size(), 6u);
            for (const GameObject* e : enemies())
                EXPECT_TRUE(reached[static_cast<std::size_t>(
                    grid::index(int(e->position().x), int(e->position().y)))])
                    << e->position().x << "," << e->position().y;
        }
    }
}

TEST_F(GenStoneNewTest, TheNewModePlayerGetsTheFieldAndTheEnemyCount) {
    load_new(3);
    // The player works on the same tiles as the generator, so a change made by one is seen by the
    // other.
    EXPECT_EQ(fresh().tileBank, gen().tileBank);
    EXPECT_EQ(fresh().enemy_remain, 6);
    // No paced advert is asked for by the build.
    EXPECT_FALSE(session->run_inter_status);
}

}  // namespace
}  // namespace kb::maze::testing

// The map grid: level patterns from the two formulas, rows and descent interval per level band, the
// rainbow top row, floating eggs removed at level start, and the descent with the top wall.

#include "eggs/eggs_gen_bando.h"

#include <deque>

#include "egg_test_support.h"

namespace kb::eggs::test {
namespace {

/// The starting slot pattern of a level, top row first: a colour digit per slot, "." when empty.
std::vector<std::string> slot_rows(EggWorld& w, int rows) {
    // Index 0 of the result is the top grid row, so y runs against the grid's own row numbers,
    // which grow upward from 0 to 12.
    std::vector<std::string> out;
    for (int y = 0; y < rows; ++y) {
        std::string row;
        int slots = y % 2 == 0 ? 8 : 7;
        // Even rows use columns 0, 2 to 14 and odd rows 1, 3 to 13. With y = 1 and x = 2 the cell
        // is row 11, column 5.
        for (int x = 0; x < slots; ++x) {
            Cell cell{grid::rows - 1 - y, 2 * x + (y % 2)};
            // The space goes in front of each slot but the first, so a row has no trailing space
            // that would break the comparison with the expected text.
            if (!row.empty())
                row += ' ';
            row += w.shown(cell) ? w.name(cell) : ".";
        }
        out.push_back(row);
    }
    return out;
}

class MapLevel : public ::testing::Test {
  protected:
    // The session values must be set before the scene loads, because the grid takes its level and
    // its descent interval from them. The one step after the load lets the first frame run before
    // a test looks at the board.
    void open_level(int level, int restarts = 0) {
        w.session().level_text = level;
        w.session().time_play_bando = restarts;
        w.engine.load_scene_now("BanDo_Play");
        w.step();
    }
    // Looks the grid up on each call, so a test that opens several levels does not hold on to the
    // grid of an earlier scene.
    EggsGen_BanDo& grid_owner() { return *EggsGen_BanDo::instances.get(); }
    EggWorld w;
};

TEST_F(MapLevel, LevelOneGivesTheKnownPattern) {
    open_level(1);
    // Seven rows are read although level 1 fills six. The last one must be empty, which pins down
    // where the filled band ends.
    EXPECT_EQ(slot_rows(w, 7), (std::vector<std::string>{
                                   "4 4 6 2 0 0 2 6",
                                   "4 . . 2 . . 2",
                                   "2 . . 0 6 . . 4",
                                   "6 6 0 4 2 2 4",
                                   "0 . . 6 4 . . 2",
                                   "0 . . 6 . . 6",
                                   ". . . . . . . .",
                               }));
    EXPECT_EQ(grid_owner().level, 1);
    EXPECT_EQ(grid_owner().time_fall, 10);
    // The launcher eggs take colours from the pool of the first shown tiles.
    std::set<std::string> pool(grid_owner().ball_remain_name.begin(), grid_owner().ball_remain_name.end());
    EXPECT_TRUE(pool.count(grid_owner().shooting_ball->name()));
    EXPECT_TRUE(pool.count(grid_owner().pre_shooting_ball->name()));
}

TEST_F(MapLevel, PoolHoldsTheFirstEightShownTilesFromTheBottom) {
    open_level(1);
    // Bottom filled row first: row 7 (y = 5) is "0 . . 6 . . 6", then row 8 (y = 4) "0 . . 6 4 . . 2".
    EXPECT_EQ(grid_owner().ball_remain_name,
              (std::array<std::string, 8>{"0", "6", "6", "0", "6", "4", "2", "6"}));
}

struct BandCase {
    int level;
    int restarts;
    int rows;
    int seconds;
};

// Both functions are static and depend on their arguments alone, so this test needs no scene.
TEST(MapLevelBands, RowsAndIntervalFollowTheLevelAndRestarts) {
    // The level cases sit in pairs on both sides of a limit, such as 9 and 10 for the rows or 99
    // and 100 for the seconds. From 6 restarts on, the restart count sets the interval instead of
    // the level: level 250 goes from 7 to 12 seconds, the same 12 that level 1 gets.
    const BandCase cases[] = {
        {1, 0, 6, 10},  {9, 0, 6, 10},  {10, 0, 7, 10}, {29, 0, 7, 10},  {30, 0, 8, 10}, {79, 0, 8, 10},
        {80, 0, 9, 10}, {99, 0, 9, 10}, {100, 0, 9, 8}, {199, 0, 9, 8},  {200, 0, 9, 7}, {650, 0, 9, 7},
        {1, 5, 6, 10},  {1, 6, 6, 12},  {1, 10, 6, 12}, {1, 11, 6, 13},  {1, 20, 6, 13}, {1, 21, 6, 14},
        {1, 30, 6, 14}, {1, 31, 6, 15}, {250, 3, 9, 7}, {250, 6, 9, 12},
    };
    for (const BandCase& c : cases) {
        EXPECT_EQ(EggsGen_BanDo::rows_filled(c.level), c.rows) << "level " << c.level;
        EXPECT_EQ(EggsGen_BanDo::fall_seconds(c.level, c.restarts), c.seconds)
            << "level " << c.level << " restarts " << c.restarts;
    }
}

/// Every level's start, built for real: no egg below the filled rows, odd rows on at most 7 slots, and
/// every egg hanging from the top row.
TEST_F(MapLevel, BuiltLevelsFillTheirBandAndHangFromTheTop) {
    for (int level : {1, 9, 10, 29, 30, 79, 80, 150, 250}) {
        open_level(level);
        SCOPED_TRACE("level " + std::to_string(level));
        int filled = EggsGen_BanDo::rows_filled(level);
        // With 6 filled rows this checks rows 0 to 6, and the band itself is rows 7 to 12.
        for (int r = 0; r < grid::rows - filled; ++r)
            EXPECT_EQ(w.shown_in_row(r), 0) << "row " << r;
        for (int y = 0; y < filled; ++y) {
            int r = grid::rows - 1 - y;
            // Row 12 is even, so y and r have the same parity, and a shown egg must stand on a
            // column of that parity too.
            for (int c : w.columns_in_row(r))
                EXPECT_EQ(c % 2, y % 2) << "row " << r << " col " << c;
            EXPECT_LE(w.shown_in_row(r), y % 2 == 0 ? 8 : 7);
            // The middle slots are always there (slot 3, and slot 4 of even rows), unless cut off.
        }
        // Connected to the top row through neighbours.
        std::vector<bool> seen(195, false);
        std::deque<int> queue;
        // Flood fill from the shown eggs of row 12. A tile is marked when it is queued, not when
        // it is taken out, so it enters the queue once.
        for (int c = 0; c < grid::cols; ++c) {
            if (w.shown({12, c})) {
                seen[static_cast<std::size_t>(12 * 15 + c)] = true;
                queue.push_back(12 * 15 + c);
            }
        }
        while (!queue.empty()) {
            int i = queue.front();
            queue.pop_front();
            int r = i / 15, c = i % 15;
            // On this lattice the neighbours in the same row are two columns away, and those in
            // the rows above and below are one column to either side.
            const Cell nb[6] = {{r, c - 2},     {r, c + 2},     {r + 1, c - 1},
                                {r + 1, c + 1}, {r - 1, c - 1}, {r - 1, c + 1}};
            for (Cell n : nb) {
                // This must come before the index is computed. Row 5, column -1 would give 5 * 15
                // - 1 = 74, which is the real tile in row 4, column 14.
                if (n.r < 0 || n.r > 12 || n.c < 0 || n.c > 14)
                    continue;
                int j = index_of(n);
                if (!seen[static_cast<std::size_t>(j)] && w.shown(n)) {
                    seen[static_cast<std::size_t>(j)] = true;
                    queue.push_back(j);
                }
            }
        }
        for (int i = 0; i < 195; ++i) {
            if (w.tiles()[static_cast<std::size_t>(i)]->active_self()) {
                EXPECT_TRUE(seen[static_cast<std::size_t>(i)]) << "floating egg " << i;
            }
        }
    }
}

TEST_F(MapLevel, TopRowIsARainbowAboveLevelTwenty) {
    open_level(21);
    for (int x = 0; x < 8; ++x) {
        ASSERT_TRUE(w.shown({12, 2 * x})) << "slot " << x;
        // The colours run on by one per slot and wrap at 8. At level 21 slot 0 gets 21 % 8 = 5,
        // slot 2 gets 7 and slot 3 starts again at 0.
        EXPECT_EQ(w.name({12, 2 * x}), std::to_string((x + 21) % 8));
    }
    // Level 20 is the last one without the rainbow. Its top row follows the formulas directly,
    // since an egg in the top row cannot be removed as floating.
    open_level(20);
    for (int x = 0; x < 8; ++x) {
        Cell cell{12, 2 * x};
        ASSERT_EQ(w.shown(cell), EggsGen_BanDo::fActive(20, x, 0)) << "slot " << x;
        if (w.shown(cell)) {
            EXPECT_EQ(w.name(cell), std::to_string(EggsGen_BanDo::fName(20, x, 0)));
        }
    }
}

TEST(MapFormulas, MiddleSlotsAreAlwaysFilledAndThePatternIsMirrored) {
    for (int level = 1; level < 400; ++level) {
        // Nine rows are the largest band that the level table above expects, so y stops at 8.
        for (int y = 0; y < 9; ++y) {
            EXPECT_TRUE(EggsGen_BanDo::fActive(level, 3, y));
            if (y % 2 == 0) {
                EXPECT_TRUE(EggsGen_BanDo::fActive(level, 4, y));
            }
            int last = y % 2 == 0 ? 7 : 6;
            for (int x = 0; x <= last; ++x) {
                // Only the presence of an egg is mirrored: slot 0 pairs with 7 in even rows and
                // with 6 in odd ones. Colours need not match their mirror slot, so they are
                // checked for range alone.
                EXPECT_EQ(EggsGen_BanDo::fActive(level, x, y), EggsGen_BanDo::fActive(level, last - x, y))
                    << "level " << level << " x " << x << " y " << y;
                int colour = EggsGen_BanDo::fName(level, x, y);
                EXPECT_GE(colour, 0);
                EXPECT_LT(colour, 8);
            }
        }
    }
}

TEST_F(MapLevel, RestartCountSlowsTheDescent) {
    open_level(4, 6);
    EXPECT_EQ(grid_owner().time_fall, 12);
}

TEST_F(MapLevel, DisableBallsHidesEggsNotHangingFromTheWall) {
    open_level(1);
    w.layout({{{12, 6}, 1},
              {{11, 7}, 2},
              {{10, 6}, 3},  // a chain from the top row
              {{8, 2}, 4},
              {{7, 3}, 4},  // a floating pair
              {{5, 9}, 5}});
    grid_owner().Disable_balls();
    EXPECT_TRUE(w.shown({12, 6}));
    EXPECT_TRUE(w.shown({11, 7}));
    EXPECT_TRUE(w.shown({10, 6}));
    // The name is the tile's colour, so the search for hanging eggs must leave it as it was.
    EXPECT_EQ(w.name({10, 6}), "3") << "visited tiles get their colour back";
    // These two touch each other and share a colour, but neither has a path to row 12. Having a
    // neighbour is not enough to stay.
    EXPECT_FALSE(w.shown({8, 2}));
    EXPECT_FALSE(w.shown({7, 3}));
    EXPECT_FALSE(w.shown({5, 9}));
}

TEST_F(MapLevel, DescentMovesTheTopWallAndIsSkippedWhilePaused) {
    open_level(1);
    GameObject& wall = *grid_owner().top_wall;
    float wall_y = wall.position().y;
    std::string top_row = slot_rows(w, 1)[0];
    grid_owner().Balls_fall();
    EXPECT_EQ(grid_owner().topwall_pos_y, 2);
    // The wall drops by 1.8, the height of one grid row, so it keeps its distance to the eggs
    // below it.
    EXPECT_NEAR(wall.position().y, wall_y - 1.8f, 1e-4);
    // No new eggs come in at the top on the map. Row 12 stays empty and its eight eggs are now in
    // row 11.
    EXPECT_EQ(w.shown_in_row(12), 0);
    EXPECT_EQ(w.shown_in_row(11), 8);

    // A descent called during a pause moves neither the wall nor the eggs, but it still sets the
    // countdown back to 0.
    shooting_bando::instances->isPause = true;
    grid_owner().time_to_fall = 5.0f;
    grid_owner().Balls_fall();
    EXPECT_EQ(grid_owner().topwall_pos_y, 2);
    EXPECT_EQ(grid_owner().time_to_fall, 0.0f);
    EXPECT_EQ(w.shown_in_row(11), 8);
}

TEST_F(MapLevel, LevelZeroInTheSessionPlaysLevelOne) {
    open_level(0);
    EXPECT_EQ(grid_owner().level, 1);
    // The corrected level is also written back to the session, so the session and the grid agree
    // on level 1.
    EXPECT_EQ(w.session().level_text, 1);
    EXPECT_EQ(w.text("Level_text"), "Level 1");
}

}  // namespace
}  // namespace kb::eggs::test

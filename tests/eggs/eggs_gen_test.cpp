// The endless grid: the starting rows, the descent and its wait for a landing, the loss in row 0.

#include "eggs/eggs_gen.h"

#include "egg_test_support.h"

namespace kb::eggs::test {
namespace {

class EggsGenTest : public ::testing::Test {
  protected:
    void SetUp() override { w.open("GamePlay"); }
    EggsGen& grid_owner() { return *EggsGen::instances.get(); }
    EggWorld w;
};

TEST_F(EggsGenTest, StartsWithFiveRowsOfThirtyEightEggs) {
    // The grid has 13 rows of 15 tiles, hidden ones included. Later checks index into this list,
    // so a wrong size ends the test here.
    ASSERT_EQ(w.tiles().size(), 195u);
    // Rows 12, 10 and 8 hold 8 eggs each and rows 11 and 9 hold 7 each: 24 + 14 = 38.
    EXPECT_EQ(w.shown_count(), 38);
    const std::vector<int> even{0, 2, 4, 6, 8, 10, 12, 14};
    const std::vector<int> odd{1, 3, 5, 7, 9, 11, 13};
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(w.shown_in_row(r), 0) << "row " << r;
    EXPECT_EQ(w.columns_in_row(8), even);
    EXPECT_EQ(w.columns_in_row(9), odd);
    EXPECT_EQ(w.columns_in_row(10), even);
    EXPECT_EQ(w.columns_in_row(11), odd);
    EXPECT_EQ(w.columns_in_row(12), even);
}

TEST_F(EggsGenTest, TilesStandOnTheHexLatticeNamedByColour) {
    for (int r = 0; r < grid::rows; ++r) {
        for (int c = 0; c < grid::cols; ++c) {
            // Hidden tiles are checked as well: each has a place, a colour name and a matching
            // picture before it is shown. Row 12 lies at 6 + 1.8 * 12 = 27.6.
            GameObject& t = w.tile({r, c});
            EXPECT_FLOAT_EQ(t.position().x, static_cast<float>(c));
            EXPECT_NEAR(t.position().y, 6.0f + 1.8f * r, 1e-4);
            int colour = grid::colour_of(t.name());
            ASSERT_GE(colour, 0) << t.name();
            EXPECT_EQ(t.sprite()->index, colour);
            EXPECT_EQ(t.sprite()->sheet, "eggs_resource");
            EXPECT_EQ(t.tag(), "ball");
        }
    }
    // Both launcher eggs exist with a colour of their own.
    ASSERT_TRUE(grid_owner().shooting_ball);
    ASSERT_TRUE(grid_owner().pre_shooting_ball);
    EXPECT_EQ(grid_owner().pre_shooting_ball->position().xy(), (Vec2{2.0f, 4.0f}));
    EXPECT_EQ(grid_owner().shooting_ball->position().xy(), (Vec2{7.0f, 5.0f}));
    EXPECT_GE(grid::colour_of(grid_owner().shooting_ball->name()), 0);
}

TEST_F(EggsGenTest, FirstDescentPutsANewRowOnTheOddColumns) {
    // The names are taken before the descent, because afterwards row 12 holds the new eggs.
    std::vector<std::string> old_top;
    for (int c : w.columns_in_row(12))
        old_top.push_back(w.name({12, c}));
    grid_owner().Balls_fall();
    EXPECT_EQ(w.columns_in_row(12), (std::vector<int>{1, 3, 5, 7, 9, 11, 13}));
    // Eggs keep their columns as they move down, so the parity of each row flips. The new top row
    // takes the other columns to keep the lattice interlocked.
    EXPECT_EQ(w.columns_in_row(11), (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14}));
    std::vector<std::string> row11;
    for (int c : w.columns_in_row(11))
        row11.push_back(w.name({11, c}));
    EXPECT_EQ(row11, old_top);
    EXPECT_EQ(w.columns_in_row(7), (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14}));
    // x_chanle is the column offset of the top row: 1 when it stands on odd columns, 0 when on
    // even ones. It flips with each descent.
    EXPECT_EQ(grid_owner().x_chanle, 1);
    grid_owner().Balls_fall();
    EXPECT_EQ(w.columns_in_row(12), (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14}));
    EXPECT_EQ(grid_owner().x_chanle, 0);
    // The two descents add a row of 7 and a row of 8, and no old egg is lost: 53 in all.
    EXPECT_EQ(w.shown_count(), 38 + 7 + 8);
}

TEST_F(EggsGenTest, CountdownWaitsForTheFirstShot) {
    // Thirteen seconds at 60 frames each is longer than the 12-second interval, so a countdown
    // running from the start would have caused a descent.
    w.step(60 * 13);
    EXPECT_EQ(grid_owner().time_to_fall, 0.0f);
    EXPECT_EQ(w.shown_count(), 38);
}

TEST_F(EggsGenTest, DescentDueDuringFlightWaitsForTheLanding) {
    // A slow bouncing shot keeps the egg in the air while the countdown comes due.
    grid_owner().time_to_fall = 11.99f;
    // From the launcher at (7, 5) this aim rises only 0.4 over 7.5 units, so the egg crosses the
    // board many times before it gets high enough to land.
    w.release_at({14.5f, 5.4f});
    ASSERT_TRUE(w.shooter()._move);
    int frames_in_flight = 0;
    // The frame limit turns a shot that never lands into a failed check instead of an endless
    // loop.
    while (w.shooter()._move && frames_in_flight < 2000) {
        EXPECT_EQ(grid_owner().x_chanle, 0) << "descended while the egg was flying";
        w.step();
        ++frames_in_flight;
    }
    ASSERT_FALSE(w.shooter()._move);
    EXPECT_GT(frames_in_flight, 5);
    EXPECT_EQ(grid_owner().x_chanle, 0) << "the landing frame itself does not descend";
    w.step();
    EXPECT_EQ(grid_owner().x_chanle, 1) << "descended on the first frame after the landing";
    EXPECT_EQ(grid_owner().time_to_fall, 0.0f);
}

TEST_F(EggsGenTest, TwelveSecondsOfPlayBringOneDescent) {
    ASSERT_TRUE(w.shoot({7.0f, 20.0f}));
    w.step(60 * 11);
    EXPECT_EQ(grid_owner().x_chanle, 0);
    // About 13 seconds have now passed, enough for one descent but not for two. A second one would
    // set x_chanle back to 0 and hide the first.
    w.step(60 * 2);
    EXPECT_EQ(grid_owner().x_chanle, 1);
    EXPECT_EQ(w.shown_in_row(12), 7);
}

TEST_F(EggsGenTest, DescentIntoRowZeroLosesTheGame) {
    // The egg in row 1 is one descent away from row 0, and it keeps column 3 on the way down.
    w.layout({{{1, 3}, 2}, {{12, 4}, 5}});
    grid_owner().Balls_fall();
    EXPECT_TRUE(w.shown({0, 3}));
    // The value is -1 and not 0: the game is lost, but game over has not been declared yet.
    EXPECT_EQ(w.controller().isLive, -1);
}

TEST_F(EggsGenTest, TimeFreezesWhenTheGameIsNotPlaying) {
    // Setting the state directly skips the loss and the reward offer. One frame is enough for the
    // controller to stop the clock.
    w.controller().isLive = 0;
    w.step();
    EXPECT_EQ(w.engine.time().time_scale, 0.0f);
    EXPECT_EQ(grid_owner().time_to_fall, 0.0f);
}

}  // namespace
}  // namespace kb::eggs::test

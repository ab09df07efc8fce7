// Cell-to-cell walking of the bomber figures, on the walker alone: the cell ahead, presses, reversal,
// queued turns, the stop at the next centre and blocked cells.
#include "bomber/grid_walker.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace kb::bomber {
namespace {

constexpr float kSpeed = 3.0f;  // cells per second
// At this step the walker covers 3 / 60 = 0.05 cells a frame, so a cell takes about 20 frames. The
// sum is not exact in floats, which matters wherever a test compares a final position with a whole
// cell.
constexpr float kDt = 1.0f / 60.0f;

auto open_field = [](int, int) { return true; };

/// Walks and settles frame by frame until the walker stands still (at most `frames`); the final position.
template <class MayEnter>
Vec3 walk_until_idle(GridWalker& w, Vec3 p, MayEnter&& may_enter, int frames = 600) {
    // The loop ends as soon as a step clears move_status. The frame limit only keeps a walker that
    // does not stop from hanging the test: 600 frames are ten seconds, or 30 cells at kSpeed.
    // Settling comes after walking in each frame, as it is what snaps a figure that has just
    // stopped.
    for (int i = 0; i < frames && w.move_status; ++i) {
        p = w.walk(p, kSpeed, kDt, may_enter).position;
        p = w.settle(p);
    }
    return p;
}

TEST(GridWalker, TheCellAheadOfAPosition) {
    struct Case {
        Dir d;
        Vec3 p;
        int col, row;
    };
    // The expected cell is the first whole coordinate strictly beyond the position in the
    // direction of travel. On centre 4, up gives 5, and from 4.6 it still gives 5. Down from 4.5
    // gives 4, but down from 4 gives 3. The other axis sits on a centre in every case.
    const Case cases[] = {
        {Dir::up, {3, 4, 0}, 3, 5},      {Dir::up, {3, 4.6f, 0}, 3, 5},    {Dir::down, {3, 4, 0}, 3, 3},
        {Dir::down, {3, 4.5f, 0}, 3, 4}, {Dir::left, {3, 4, 0}, 2, 4},     {Dir::left, {3.5f, 4, 0}, 3, 4},
        {Dir::right, {3, 4, 0}, 4, 4},   {Dir::right, {3.2f, 4, 0}, 4, 4}, {Dir::down, {1, 1, 0}, 1, 0},
        {Dir::left, {1, 1, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        auto [col, row] = GridWalker::cell_ahead(c.d, c.p);
        EXPECT_EQ(col, c.col) << static_cast<int>(c.d) << " from " << c.p.x << ", " << c.p.y;
        EXPECT_EQ(row, c.row) << static_cast<int>(c.d) << " from " << c.p.x << ", " << c.p.y;
    }
}

TEST(GridWalker, PressesWalkAtOnceReverseAtOnceAndQueueTurns) {
    struct Case {
        const char* what;
        std::vector<Dir> presses;
        bool up, down, left, right;           // walk flags after the presses
        bool up_wait, left_wait, right_wait;  // queued turns
    };
    // The seven flags follow the field order: up, down, left, right, then the waits for up, left
    // and right. In the last case both left and right stay queued, so queuing one turn does not
    // cancel the opposite one.
    const Case cases[] = {
        {"idle, one press", {Dir::up}, true, false, false, false, false, false, false},
        {"a reversal turns at once", {Dir::right, Dir::left}, false, false, true, false, false, false, false},
        {"a turn waits for the next centre",
         {Dir::right, Dir::up},
         false,
         false,
         false,
         true,
         true,
         false,
         false},
        {"two turns both wait",
         {Dir::down, Dir::left, Dir::right},
         false,
         true,
         false,
         false,
         false,
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridWalker w;
        for (Dir d : c.presses)
            w.press(d);
        EXPECT_TRUE(w.move_status);
        EXPECT_TRUE(w.press_status);
        EXPECT_EQ(w.move_up, c.up);
        EXPECT_EQ(w.move_down, c.down);
        EXPECT_EQ(w.move_left, c.left);
        EXPECT_EQ(w.move_right, c.right);
        EXPECT_EQ(w.move_up_wait, c.up_wait);
        EXPECT_EQ(w.move_left_wait, c.left_wait);
        EXPECT_EQ(w.move_right_wait, c.right_wait);
        // wait_change_status sums up the three queued flags: it must be set exactly when one of
        // them is.
        EXPECT_EQ(w.wait_change_status, c.up_wait || c.left_wait || c.right_wait);
    }
}

TEST(GridWalker, ALetGoControlStopsAtTheNextCellCentreInEveryDirection) {
    struct Case {
        Dir d;
        Vec3 end;
    };
    const Case cases[] = {
        {Dir::up, {5, 6, 0}}, {Dir::down, {5, 4, 0}}, {Dir::left, {4, 5, 0}}, {Dir::right, {6, 5, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.d));
        GridWalker w;
        w.press(c.d);
        // Only the control is released; the direction flag from the press stays set. The figure
        // therefore finishes the cell it has started, and from (5, 5) each direction ends one cell
        // away.
        w.press_status = false;  // the control is let go
        Vec3 p = walk_until_idle(w, {5, 5, 0}, open_field);
        EXPECT_FALSE(w.move_status);
        EXPECT_FALSE(w.any_direction());
        // The comparison is exact on purpose: twenty float steps of 0.05 need not add up to a
        // whole cell, so the stop has to put the figure right on the centre.
        EXPECT_EQ(p.x, c.end.x);
        EXPECT_EQ(p.y, c.end.y);
    }
}

TEST(GridWalker, AHeldControlWalksOnPastTheNextCentre) {
    GridWalker w;
    w.press(Dir::right);
    Vec3 p{5, 5, 0};
    for (int i = 0; i < 60; ++i)  // one second: three cells
        p = w.settle(w.walk(p, kSpeed, kDt, open_field).position);
    EXPECT_TRUE(w.move_right);
    // The tolerance is a little more than one frame's step of 0.05, so being a frame early or late
    // still passes while a stop at column 6 or 7 does not.
    EXPECT_NEAR(p.x, 8.0f, 0.06f);
    EXPECT_EQ(p.y, 5.0f);
}

TEST(GridWalker, AQueuedTurnStartsAtTheNextCentre) {
    GridWalker w;
    w.press(Dir::right);
    Vec3 p{5, 5, 0};
    // One frame takes the figure to about x = 5.05, so the next press arrives between two centres
    // and has to wait.
    p = w.settle(w.walk(p, kSpeed, kDt, open_field).position);  // under way to column 6
    w.press(Dir::up);
    w.press_status = false;  // then both controls are let go
    // With the control released the queued turn must still be taken: the walk goes on to (6, 5),
    // turns there, and ends at the next centre up, (6, 6).
    p = walk_until_idle(w, p, open_field);
    EXPECT_EQ(p.x, 6.0f) << "the turn waited for the centre of column 6";
    EXPECT_EQ(p.y, 6.0f) << "and then walked one cell up";
    EXPECT_FALSE(w.move_up_wait);
}

TEST(GridWalker, ABlockedCellAheadStopsTheWalkWhereItStands) {
    struct Case {
        Dir d;
        int col, row;  // the blocked cell
    };
    const Case cases[] = {{Dir::up, 5, 6}, {Dir::down, 5, 4}, {Dir::left, 4, 5}, {Dir::right, 6, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.d));
        GridWalker w;
        w.press(c.d);
        // Every cell the walker asks about is recorded, so the last check can show that one step
        // asks once, and only about the cell ahead.
        std::vector<std::pair<int, int>> asked;
        auto may_enter = [&](int col, int row) {
            asked.emplace_back(col, row);
            return !(col == c.col && row == c.row);
        };
        GridWalker::Step s = w.walk({5, 5, 0}, kSpeed, kDt, may_enter);
        EXPECT_EQ(s.position.x, 5.0f);
        EXPECT_EQ(s.position.y, 5.0f);
        ASSERT_TRUE(s.dir.has_value());
        EXPECT_EQ(*s.dir, c.d) << "the blocked direction still shows its animation";
        EXPECT_FALSE(w.flag(c.d));
        EXPECT_FALSE(w.move_status);
        EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{c.col, c.row}}));
    }
}

TEST(GridWalker, OneDirectionAFrameInTheOrderUpDownLeftRight) {
    GridWalker w;
    // The flags are set by hand because a second press would queue the turn instead of leaving two
    // directions active together. With both set, one step may move along one axis only, so x must
    // stay at 5.
    w.move_left = true;
    w.move_up = true;
    w.move_status = true;
    GridWalker::Step s = w.walk({5, 5, 0}, kSpeed, kDt, open_field);
    ASSERT_TRUE(s.dir.has_value());
    EXPECT_EQ(*s.dir, Dir::up);
    EXPECT_EQ(s.position.x, 5.0f);
    EXPECT_GT(s.position.y, 5.0f);
    // A walker with no direction reports none, unlike a blocked one, which still names the
    // direction it tried.
    GridWalker idle;
    EXPECT_FALSE(idle.walk({5, 5, 0}, kSpeed, kDt, open_field).dir.has_value());
}

TEST(GridWalker, SettlingSnapsAStandingFigureToTheNearestCentre) {
    struct Case {
        Vec3 p, snapped;
    };
    // Each axis rounds to the nearest whole number and a half goes up: 4.5 becomes 5 while 2.49
    // becomes 2. A figure already on a centre is unchanged.
    const Case cases[] = {
        {{5.4f, 3.6f, 0}, {5, 4, 0}}, {{4.5f, 2.49f, 0}, {5, 2, 0}}, {{7, 7, 0}, {7, 7, 0}}};
    for (const Case& c : cases) {
        GridWalker w;
        // A fresh walker has had no press, so it counts as standing and may be snapped. The walker
        // below has been pressed, and the same start position must come back unrounded.
        Vec3 q = w.settle(c.p);
        EXPECT_EQ(q.x, c.snapped.x) << c.p.x;
        EXPECT_EQ(q.y, c.snapped.y) << c.p.y;
    }
    GridWalker moving;
    moving.press(Dir::up);
    Vec3 q = moving.settle({5.4f, 3.6f, 0});
    EXPECT_EQ(q.x, 5.4f) << "a walking figure is left where it is";
}

}  // namespace
}  // namespace kb::bomber

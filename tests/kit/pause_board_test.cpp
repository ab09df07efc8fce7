/*
 * Checks that open_pause and close_pause switch the board's visibility and the engine's time scale
 * together, 0 while open and 1 once closed.
 */
#include "kit/pause_board.h"

#include <gtest/gtest.h>

#include "kit/widgets.h"
#include "platform/core/engine.h"

namespace kb::kit {
namespace {

TEST(PauseBoardTest, OpeningStopsTheClockAndClosingRunsItAgain) {
    Engine engine;
    GameObject& board = make_rect(engine, "pause", nullptr, {}, {100.0f, 100.0f});
    // Hidden first, so that the check after opening proves open_pause showed it.
    board.set_active(false);

    open_pause(engine, &board);
    EXPECT_TRUE(board.active_self());
    EXPECT_EQ(engine.time().time_scale, 0.0f);

    close_pause(engine, &board);
    EXPECT_FALSE(board.active_self());
    EXPECT_EQ(engine.time().time_scale, 1.0f);
}

// The clock must follow the calls even when there is no board to show.
TEST(PauseBoardTest, AMissingBoardStillStopsAndRunsTheClock) {
    Engine engine;
    open_pause(engine, nullptr);
    EXPECT_EQ(engine.time().time_scale, 0.0f);
    close_pause(engine, nullptr);
    EXPECT_EQ(engine.time().time_scale, 1.0f);
}

}  // namespace
}  // namespace kb::kit

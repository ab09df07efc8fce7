#include "maze/trail_loop.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "maze_fixture.h"

namespace kb::maze::testing {
namespace {

std::vector<Cell> sorted(std::vector<Cell> cells) {
    std::sort(cells.begin(), cells.end());
    return cells;
}

TEST(LoopBlast, ASquareLoopExplodesItsRingAndTheCellInside) {
    // A 3 by 3 square of cells from (4, 3), walked round and back onto the first cell.
    const LoopBlast blast = loop_blast(walk({4, 3}, "rruulldd"));
    EXPECT_EQ(blast.markers.size(), 8u);
    EXPECT_EQ(blast.inside, (std::vector<Cell>{{5, 4}}));
}

TEST(LoopBlast, AnLShapedLoopExplodesNothingOutsideIt) {
    // Along row 1 to column 5, up to row 3, back to column 3, up to row 5, back to column 1 and down. A scan
    // of each column between the loop's lowest and highest rows would also fill (5, 4) and (5, 5), which
    // lie outside.
    const LoopBlast blast = loop_blast(walk({1, 1}, "rrrruulluulldddd"));
    EXPECT_EQ(blast.markers.size(), 16u);
    EXPECT_EQ(sorted(blast.inside), sorted({{2, 2}, {3, 2}, {4, 2}, {2, 3}, {2, 4}}));
}

TEST(LoopBlast, ABackStepExplodesOnlyItsMarkers) {
    const LoopBlast blast = loop_blast(walk({6, 5}, "rl"));
    EXPECT_EQ(sorted(blast.markers), sorted({{6, 5}, {7, 5}}));
    EXPECT_TRUE(blast.inside.empty());
}

TEST(LoopBlast, ALoopAgainstTheFieldEdgeStillEnclosesItsInside) {
    // Markers never lie on the stone ring, but a loop may run along the first inner row.
    const LoopBlast blast = loop_blast(walk({1, 1}, "rruulldd"));
    EXPECT_EQ(blast.inside, (std::vector<Cell>{{2, 2}}));
}

}  // namespace
}  // namespace kb::maze::testing

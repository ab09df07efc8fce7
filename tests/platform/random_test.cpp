/*
 * Checks the bounds, the spread and the repeatability of a seeded random source, using fixed seeds
 * so that a run gives the same result each time.
 */
#include "platform/core/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kb {
namespace {

TEST(RandomTest, IntegersRunFromLoUpToButNotIncludingHi) {
    Random r(11);
    struct Case {
        int lo, hi;
    };
    for (Case c : {Case{0, 4}, Case{-3, 2}, Case{1, 2}, Case{5, 13}}) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            seen.insert(v);
        }
        // The widest case has 8 values for 2000 draws, so a value that never appears points to a
        // wrong bound and not to bad luck.
        EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo) << "every value comes up";
    }
    // An empty or reversed range gives its lower bound.
    EXPECT_EQ(r.range(4, 4), 4);
    EXPECT_EQ(r.range(4, 1), 4);
}

TEST(RandomTest, RealsStayWithinBothBounds) {
    Random r(5);
    float lo_seen = 10, hi_seen = -10;
    for (int i = 0; i < 5000; ++i) {
        float v = r.range(-1.5f, 2.5f);
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 2.5f);
        lo_seen = std::min(lo_seen, v);
        hi_seen = std::max(hi_seen, v);
    }
    // The last 0.1 at either end is a fortieth of the range, so about 125 of the 5000 draws should
    // land there.
    EXPECT_LT(lo_seen, -1.4f);
    EXPECT_GT(hi_seen, 2.4f);
    EXPECT_EQ(r.range(3.0f, 3.0f), 3.0f);
    float v = r.value();
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
}

TEST(RandomTest, TheSameSeedReplaysTheSameDraws) {
    Random a(42), b(42), c(43);
    std::vector<int> da, db, dc;
    for (int i = 0; i < 50; ++i) {
        da.push_back(a.range(0, 1000));
        db.push_back(b.range(0, 1000));
        dc.push_back(c.range(0, 1000));
    }
    EXPECT_EQ(da, db);
    EXPECT_NE(da, dc);
    // Seeding again after 50 draws must go back to the first draw.
    a.seed(42);
    EXPECT_EQ(a.range(0, 1000), da[0]);
}

}  // namespace
}  // namespace kb

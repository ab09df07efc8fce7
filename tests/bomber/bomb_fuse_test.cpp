// The fuse and the cell rule every bomb shares: which cell a bomb's position counts on, when the clock runs
// out, and what a touching object does to it.
#include "bomber/bomb_fuse.h"

#include <gtest/gtest.h>

#include "bomber/grid.h"
#include "platform/core/engine.h"

namespace kb::bomber {
namespace {

TEST(BombFuseTest, APositionCountsOnTheCellItIsWithinPointThreeOf) {
    struct Case {
        Vec3 position;
        int c, r;
    };
    const Case cases[] = {
        {{3.0f, 5.0f, 1.0f}, 3, 5},    // on the centre
        {{2.75f, 4.7f, 1.0f}, 3, 5},   // just short of the centre
        {{2.69f, 5.0f, 1.0f}, 2, 5},   // too far short: the cell before
        {{3.69f, 5.69f, 1.0f}, 3, 5},  // past the centre, up to the next cell's reach
        {{0.0f, 0.0f, 0.0f}, 0, 0},    // the corner
        {{16.0f, 10.0f, 0.0f}, 16, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BombFuse::cell_index(c.position), grid::index(c.c, c.r))
            << c.position.x << ", " << c.position.y;
}

TEST(BombFuseTest, TheClockRunsOutOnlyPastItsSecondsAndAFlameLeavesItAFifth) {
    struct Case {
        float clock, dt, seconds;
        bool out;
    };
    const Case cases[] = {
        {2.9f, 0.1f, BombFuse::kSeconds, false},  // exactly 3 s: not yet
        {2.95f, 0.1f, BombFuse::kSeconds, true},
        {3.3f, 0.1f, 3.5f, false},  // a longer fuse of its own
        {3.45f, 0.1f, 3.5f, true},
        {0.0f, 0.0f, BombFuse::kSeconds, false},  // a paused frame changes nothing
    };
    for (const Case& c : cases) {
        float clock = c.clock;
        EXPECT_EQ(BombFuse::burns_out(clock, c.dt, c.seconds), c.out) << c.clock << " + " << c.dt;
        EXPECT_FLOAT_EQ(clock, c.clock + c.dt);
    }

    Engine engine(1);
    GameObject& flame = engine.create_object("explo_mid");
    flame.set_tag("explo");
    GameObject& enemy = engine.create_object("enemy");
    enemy.set_tag("enemy");
    float clock = 0.5f;
    BombFuse::catch_flame(clock, enemy);
    EXPECT_FLOAT_EQ(clock, 0.5f) << "only a flame lights the fuse";
    BombFuse::catch_flame(clock, flame);
    EXPECT_FLOAT_EQ(clock, BombFuse::kChainedAt);
    EXPECT_TRUE(BombFuse::burns_out(clock, 0.21f));
}

}  // namespace
}  // namespace kb::bomber

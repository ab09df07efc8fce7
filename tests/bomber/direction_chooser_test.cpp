// How bomber enemies choose a direction at a cell centre, and roam a corridor, on the chooser alone.
#include "bomber/direction_chooser.h"

#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace kb::bomber {
namespace {

/// Cells are free unless listed.
struct Field {
    std::set<std::pair<int, int>> blocked;
    bool operator()(int c, int r) const { return blocked.count({c, r}) == 0; }
};

TEST(DirectionChooser, StraightOnThenClockwiseThenCounterClockwiseThenBackThenStanding) {
    // Codes: 0 up, 1 right, 2 down, 3 left. The enemy stands at (5, 5).
    const std::pair<int, int> up{5, 6}, right{6, 5}, down{5, 4}, left{4, 5};
    struct Case {
        const char* what;
        int rand_store;
        std::set<std::pair<int, int>> blocked;
        int xx, yy, code;
    };
    const Case cases[] = {
        {"up is free", 0, {}, 0, 1, 0},
        {"up blocked: right", 0, {up}, 1, 0, 1},
        {"up and right blocked: left", 0, {up, right}, -1, 0, 3},
        {"only down free: back", 0, {up, right, left}, 0, -1, 2},
        {"walking left, left blocked: up", 3, {left}, 0, 1, 0},
        {"walking left, left and up blocked: down", 3, {left, up}, 0, -1, 2},
        {"walking down, all but right blocked", 2, {down, left, up}, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirectionChooser ch;
        ch.rand_store = c.rand_store;
        Random random(1);
        ch.gen_huong({5, 5, 0}, random, Field{c.blocked});
        EXPECT_EQ(ch.xx, c.xx);
        EXPECT_EQ(ch.yy, c.yy);
        EXPECT_EQ(ch.rand_store, c.code);
    }
    DirectionChooser boxed;
    Random random(1);
    boxed.gen_huong({5, 5, 0}, random, Field{{up, right, down, left}});
    EXPECT_TRUE(boxed.standing());
}

TEST(DirectionChooser, ThePositionIsRoundedToItsCellBeforeTheNeighboursAreAsked) {
    DirectionChooser ch;
    Random random(1);
    std::vector<std::pair<int, int>> asked;
    ch.gen_huong({4.6f, 5.4f, 0}, random, [&](int c, int r) {
        asked.emplace_back(c, r);
        return false;
    });
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{5, 6}, {6, 5}, {4, 5}, {5, 4}}));
}

TEST(DirectionChooser, FiveChoicesOnOneAxisThenARandomStart) {
    DirectionChooser ch;
    Random random(7);
    const Field open;
    std::vector<int> times;
    for (int i = 0; i < 6; ++i) {
        ch.gen_huong({5, 5, 0}, random, open);
        EXPECT_EQ(ch.rand_store, 0) << "choice " << i << " keeps going up";
        times.push_back(ch.times_gen_huong);
    }
    EXPECT_EQ(times, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The seventh choice draws its start from the generator.
    Random same(7);
    const int drawn = same.range(0, 4);
    ch.gen_huong({5, 5, 0}, random, open);
    EXPECT_EQ(ch.rand_store, drawn);
    // Turning back counts as the same axis; a quarter turn starts the count again.
    DirectionChooser axis;
    axis.xx_store = 0;
    axis.yy_tore = -1;
    axis.times_gen_huong = 2;
    axis.gen_huong({5, 5, 0}, random, open);  // up after down
    EXPECT_EQ(axis.times_gen_huong, 3);
    axis.xx_store = 1;
    axis.yy_tore = 0;
    axis.gen_huong({5, 5, 0}, random, open);  // up after right
    EXPECT_EQ(axis.times_gen_huong, 0);
}

TEST(DirectionChooser, AnEnemyRoamsItsCorridorWithoutEnteringABlockedCell) {
    // A corridor from column 2 to column 6 in row 3; everything else is wall.
    auto free = [](int c, int r) { return r == 3 && c >= 2 && c <= 6; };
    DirectionChooser ch;
    ch.rand_store = 1;  // starts walking right
    Random random(3);
    Vec3 p{2, 3, 0};
    ch.gen_huong(p, random, free);
    float lowest = p.x, highest = p.x;
    bool turned_back = false;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        p = ch.walk(p, 2.0f, 1.0f / 60.0f, random, free);
        ASSERT_EQ(p.y, 3.0f) << "frame " << frame;
        ASSERT_GE(p.x, 2.0f) << "frame " << frame;
        ASSERT_LE(p.x, 6.0f) << "frame " << frame;
        lowest = std::min(lowest, p.x);
        highest = std::max(highest, p.x);
        turned_back = turned_back || (highest == 6.0f && p.x < 6.0f);
    }
    EXPECT_EQ(highest, 6.0f) << "it walked to the end of the corridor";
    EXPECT_TRUE(turned_back) << "and came back";
}

}  // namespace
}  // namespace kb::bomber

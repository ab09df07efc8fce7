/*
 * Runs the level text readers on literal strings and tables, without an engine world, and pins the
 * values they give. The formula turns a level and two bounds into a file number, the header reader
 * takes speeds and a count, and the tile readers turn rows and columns into points on the field. A
 * tile is two units wide, so column c starts at x = 2c and row r at y = 2r. The last test runs the
 * header and tile readers together on the built-in level.
 */
#include "tank/level_text.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace kb::tank {
namespace {

// The first line of fields is the input of a case, the second the expected result.
struct FormulaCase {
    int level, a, b;
    int file, difference;
};

// With 50 and 30 the band is files 30 to 49, and the difference is the level minus the file. Level
// 70 is 20 past 50, one full turn of the 20 files, so it lands on 30 with difference 40.
TEST(LevelFormula, MapsLevelsAboveTheLastFileOntoTheBand) {
    const FormulaCase cases[] = {
        {50, 50, 30, 50, 0},  // the highest level used as itself
        {51, 50, 30, 31, 20}, {70, 50, 30, 30, 40},
        {69, 50, 30, 49, 20}, {12, 50, 30, 12, 0},  // below the band's end
        {51, 50, 0, 51, 0},                         // b 0: every level uses its own file
        {51, 30, 30, 51, 0},                        // a <= b
        {51, 20, 30, 51, 0},  {3, 0, 0, 3, 0},      // no formula downloaded
    };
    for (const FormulaCase& c : cases) {
        LevelFile f = choose_level_file(c.level, c.a, c.b);
        EXPECT_EQ(f.number, c.file) << "level " << c.level << " with " << c.a << "-" << c.b;
        EXPECT_EQ(f.difference, c.difference) << "level " << c.level << " with " << c.a << "-" << c.b;
    }
}

// Splitting at '-' makes the name part 0, the speeds parts 1 to 4 and the count part 5. The dashes
// in the trailing remark make further parts, which must change nothing.
TEST(LevelHeader, ReadsSpeedsAndCountFromSixOrMoreParts) {
    LevelHeader h = read_level_header("+speed-6-18-4-12-20- // player-bullet-enemy - enemy bullet");
    ASSERT_TRUE(h.present);
    EXPECT_FLOAT_EQ(h.speed, 6.0f);
    EXPECT_FLOAT_EQ(h.bullet_speed, 18.0f);
    EXPECT_FLOAT_EQ(h.enemy_speed, 4.0f);
    EXPECT_FLOAT_EQ(h.enemy_bullet, 12.0f);
    EXPECT_EQ(h.count, 20);

    LevelHeader spaced = read_level_header(" x - 6.5 -\n17.25- 3 -9-  14 \n");
    ASSERT_TRUE(spaced.present);
    EXPECT_FLOAT_EQ(spaced.speed, 6.5f);
    EXPECT_FLOAT_EQ(spaced.bullet_speed, 17.25f);
    EXPECT_EQ(spaced.count, 14);

    // Five parts leave no place for the count, so the header is not present.
    EXPECT_FALSE(read_level_header("+speed-6-18-4-12").present);
    LevelHeader bad = read_level_header("x-fast-18-4-12-many");
    EXPECT_TRUE(bad.present);
    EXPECT_FLOAT_EQ(bad.speed, 0.0f);  // a number that does not parse counts as 0
    EXPECT_EQ(bad.count, 0);
}

TEST(TileGroups, PlaceWholeTilesQuartersAndSingleTiles) {
    const TileKind brick = tile_kind("brick");
    // Row 3: a whole tile at column 10, and the lower-left and upper-right quarters at column 5.
    std::vector<Vec2> p = group_positions(brick, {"3-10-5_0_0_1_1"});
    // Quarter centres lie at 2c + 0.5 and 2r + 0.5, plus 0 or 1: column 10 gives x 20.5 and 21.5,
    // row 3 gives y 6.5 and 7.5.
    const std::vector<Vec2> expected = {{20.5f, 6.5f}, {21.5f, 6.5f}, {20.5f, 7.5f},
                                        {21.5f, 7.5f}, {10.5f, 6.5f}, {11.5f, 7.5f}};
    EXPECT_EQ(p, expected);

    EXPECT_TRUE(group_positions(brick, {"3-5_1"}).empty()) << "exactly two pieces place nothing";
    // The pair 1_0 moves x by 1 and y by 0, so the x half comes first in a pair.
    EXPECT_EQ(group_positions(brick, {"0-0_1_0_1"}), (std::vector<Vec2>{{1.5f, 0.5f}}))
        << "an unpaired last piece is ignored";

    // Undivided tiles give one point at their middle: column 9 in row 2 is x = 2*9 + 1 = 19, y =
    // 2*2 + 1 = 5.
    EXPECT_EQ(group_positions(tile_kind("river"), {"2-9-10"}),
              (std::vector<Vec2>{{19.0f, 5.0f}, {21.0f, 5.0f}}));
    EXPECT_EQ(group_positions(tile_kind("snow"), {"9-12"}), (std::vector<Vec2>{{25.0f, 19.0f}}));
}

// An unknown word falls back to the whole brick kind, name included.
TEST(TileGroups, KindWordsChooseTemplateNameAndDepth) {
    struct Case {
        const char* word;
        const char* name;
        const char* path;
        float depth;
        bool quarters;
    };
    const Case cases[] = {
        {"stone", "stone", "Prefabs/brick_stone", 1.0f, true},
        {"grass", "grass", "Prefabs/brick_grass", -1.0f, true},
        {"snow", "snow", "Prefabs/brick_snow", 1.0f, false},
        {"river", "river", "Prefabs/brick_river", 1.0f, false},
        {"brick", "brick", "Prefabs/brick", 1.0f, true},
        {"lava", "brick", "Prefabs/brick", 1.0f, true},
    };
    for (const Case& c : cases) {
        TileKind k = tile_kind(c.word);
        EXPECT_EQ(k.word, c.name) << c.word;
        EXPECT_EQ(k.path, c.path) << c.word;
        EXPECT_EQ(k.depth, c.depth) << c.word;
        EXPECT_EQ(k.quarters, c.quarters) << c.word;
    }
}

TEST(BuiltInLevel, HoldsTheKnownTiles) {
    std::vector<TileGroup> groups = read_tile_groups(kBuiltInLevel);
    ASSERT_EQ(groups.size(), 5u);
    // Exact comparison works here because whole and half units have exact float values.
    auto has = [&](const char* word, Vec2 p) {
        for (const TileGroup& g : groups)
            if (g.kind.word == word &&
                std::find(g.positions.begin(), g.positions.end(), p) != g.positions.end())
                return true;
        return false;
    };
    EXPECT_TRUE(has("stone", {20.5f, 6.5f})) << "stone at row 3 column 10";
    EXPECT_TRUE(has("snow", {25.0f, 19.0f})) << "snow at row 9 column 12";
    EXPECT_TRUE(has("river", {1.0f, 1.0f})) << "river at row 0 column 0";
    EXPECT_EQ(read_level_header(kBuiltInLevel).count, 20);
    EXPECT_TRUE(read_tile_groups("+speed-6-18-4-12-20").empty()) << "no '#': no tiles";
}

}  // namespace
}  // namespace kb::tank

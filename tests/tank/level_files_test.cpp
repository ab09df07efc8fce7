/*
 * Checks the bundled level files as data, then plays one through the real server. The first test
 * reads each file's header and tiles and demands sound numbers, difficulty that never falls, free
 * starting places, layouts that differ, and a path from each spawn point to the castle and to the
 * player. Its path search treats tanks and tiles as boxes on a 26 by 26 field. The second test
 * checks which file the difficulty formula picks for levels beyond the last one. The third starts
 * a server on the same data folder and compares the built level with the file on disk.
 */
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/core/numeric.h"
#include "support/server_process.h"
#include "tank/level_text.h"
#include "tank_world.h"

namespace kb::tank {
namespace {

// The same data directory is handed to the server in the last test, so both sides read the same
// files.
const std::string kFolder = std::string(KABLOOM_DATA_DIR) + "/A_armorix";

std::string read(const std::string& path) {
    // Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The numbered level files in the bundled data, in order; stops at the first missing number.
std::vector<std::string> level_texts() {
    std::vector<std::string> out;
    // Counting from 1 leaves out 0_level.txt, which holds the formula. As a gap ends the loop, the
    // size of the result is also the number of the last file.
    for (int n = 1; std::filesystem::exists(kFolder + "/" + std::to_string(n) + ".txt"); ++n)
        out.push_back(read(kFolder + "/" + std::to_string(n) + ".txt"));
    return out;
}

struct Box {
    float x0, y0, x1, y1;
    // Strict comparisons, so boxes that only touch do not overlap. A tank over x 0 to 2 fits
    // beside a stone over x 2 to 3; with <= no tank could pass a gap of exactly its own width.
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Box box_of(const TileGroup& g, Vec2 p) {
    // Half the side: a quarter is 1 unit wide, any other tile 2 units.
    const float h = g.kind.quarters ? 0.5f : 1.0f;
    return {p.x - h, p.y - h, p.x + h, p.y + h};
}

Box tank_at(float x, float y) {
    return {x - 1.0f, y - 1.0f, x + 1.0f, y + 1.0f};
}

/// Whole-unit tank centres (1 to 25) that a 2 by 2 tank can reach from `start` without crossing what no
/// shell of an ordinary enemy can clear (stone, and river without a boat).
std::set<std::pair<int, int>> reachable(const std::vector<TileGroup>& groups, std::pair<int, int> start) {
    std::vector<Box> hard;
    for (const TileGroup& g : groups)
        if (g.kind.word == "stone" || g.kind.word == "river")
            for (Vec2 p : g.positions)
                hard.push_back(box_of(g, p));
    auto free = [&](int x, int y) {
        Box t = tank_at(static_cast<float>(x), static_cast<float>(y));
        for (const Box& b : hard)
            if (t.overlaps(b))
                return false;
        return true;
    };
    std::set<std::pair<int, int>> seen;
    // A blocked start returns an empty set, so the caller's checks for a way out fail.
    if (!free(start.first, start.second))
        return seen;
    std::deque<std::pair<int, int>> queue{start};
    // Centres are marked when queued, not when taken out, so none enters the queue twice.
    seen.insert(start);
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        // Looking at whole positions is enough. A tank over x 0 to 2 that moves to 1 to 3 sweeps
        // exactly the area those two boxes cover together, so nothing in between is missed.
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            std::pair<int, int> n{x + dx, y + dy};
            // Centres from 1 to 25 keep the 2-unit tank inside the 26-unit field.
            if (n.first < 1 || n.first > 25 || n.second < 1 || n.second > 25 || seen.count(n) ||
                !free(n.first, n.second))
                continue;
            seen.insert(n);
            queue.push_back(n);
        }
    }
    return seen;
}

TEST(LevelFiles, AtLeastThirtyFiveFairLevelsOfRisingDifficulty) {
    const std::vector<std::string> texts = level_texts();
    ASSERT_GE(texts.size(), 35u);
    const Box keep_free[] = {
        tank_at(1, 25),
        tank_at(13, 25),
        tank_at(25, 25),             // the three spawn points
        tank_at(9, 1),               // the player's start
        {11.0f, 0.0f, 15.0f, 3.0f},  // the castle and the eagle
    };
    // What lies around the castle, where a new player first sees the level.
    const Box surroundings{6.0f, 0.0f, 20.0f, 8.0f};
    LevelHeader previous;
    std::set<std::string> layouts;
    std::set<std::string> castle_surroundings;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string label = std::to_string(i + 1) + ".txt";
        const LevelHeader h = read_level_header(split(texts[i], '#')[0]);
        ASSERT_TRUE(h.present) << label;
        // The builder takes the player's speed from the header only above 1, so a lower number in
        // a file would have no effect.
        EXPECT_GT(h.speed, 1.0f) << label;
        EXPECT_GE(h.bullet_speed, 2.0f) << label;
        EXPECT_GE(h.enemy_speed, 2.0f) << label;
        EXPECT_GE(h.enemy_bullet, 5.0f) << label;
        // A count of 10 or less would likewise be ignored and leave the player's default in place.
        EXPECT_GT(h.count, 10) << label;
        if (i > 0) {
            EXPECT_GE(h.enemy_speed, previous.enemy_speed) << label;
            EXPECT_GE(h.enemy_bullet, previous.enemy_bullet) << label;
            EXPECT_GE(h.count, previous.count) << label;
        }
        previous = h;

        const std::vector<TileGroup> groups = read_tile_groups(texts[i]);
        std::string layout;
        std::string near_castle;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            // Piece 0 of the split is the header, so group g comes from piece g + 1. Comparing
            // with the raw word exposes a word that the reader took for another kind.
            const std::string word(trim(split(split(texts[i], '#')[g + 1], '+')[0]));
            EXPECT_EQ(groups[g].kind.word, word) << label << ": unknown kind word";
            for (Vec2 p : groups[g].positions) {
                const Box b = box_of(groups[g], p);
                EXPECT_TRUE(b.x0 >= 0.0f && b.y0 >= 0.0f && b.x1 <= 26.0f && b.y1 <= 26.0f) << label;
                for (const Box& k : keep_free)
                    EXPECT_FALSE(b.overlaps(k)) << label << ": " << groups[g].kind.word << " at " << p.x
                                                << "," << p.y << " blocks a place that must stay free";
                // Tiles are joined in file order, so two levels count as repeats only if they list
                // the same tiles in the same order.
                const std::string tile =
                    groups[g].kind.word + format_short(p.x) + "," + format_short(p.y) + ";";
                layout += tile;
                if (b.overlaps(surroundings))
                    near_castle += tile;
            }
        }
        EXPECT_TRUE(layouts.insert(layout).second) << label << " repeats an earlier layout";
        EXPECT_TRUE(castle_surroundings.insert(near_castle).second)
            << label << " repeats the castle's surroundings of an earlier level";
        for (auto spawn : {std::pair{1, 25}, {13, 25}, {25, 25}}) {
            // One search per spawn point answers both questions. A tank at (13, 5) covers y 4 to
            // 6, just above the castle area that ends at 3, and (9, 1) is the player's start.
            auto seen = reachable(groups, spawn);
            EXPECT_TRUE(seen.count({13, 5})) << label << ": no way from " << spawn.first << " to the castle";
            EXPECT_TRUE(seen.count({9, 1})) << label << ": no way from " << spawn.first << " to the player";
        }
    }
    // Neighbouring levels may be equally hard, so without this strict check a set of files that
    // never gets harder would pass.
    EXPECT_GT(read_level_header(texts.back()).enemy_speed, read_level_header(texts.front()).enemy_speed);
    EXPECT_GT(read_level_header(texts.back()).count, read_level_header(texts.front()).count);
}

TEST(LevelFiles, FormulaReusesABandOfTheHarderFiles) {
    const std::size_t files = level_texts().size();
    std::vector<std::string> pieces = split(trim(read(kFolder + "/0_level.txt")), '-');
    ASSERT_GE(pieces.size(), 2u);
    const int a = parse_int(pieces[0]);
    const int b = parse_int(pieces[1]);
    EXPECT_EQ(a, static_cast<int>(files)) << "the last file is used as itself";
    ASSERT_GE(b, 1);
    ASSERT_LT(b, a);
    EXPECT_GT(b, a / 2) << "the band holds the harder half";
    for (int level = 1; level <= 500; ++level) {
        LevelFile f = choose_level_file(level, a, b);
        ASSERT_GE(f.number, 1);
        ASSERT_LE(f.number, a) << "level " << level;
        // Levels past the last file draw from b up to a - 1. File a itself is left to level a, and
        // the distance to the chosen file is kept as the difference.
        if (level > a) {
            EXPECT_GE(f.number, b);
            EXPECT_LT(f.number, a);
            EXPECT_EQ(f.difference, level - f.number);
        }
    }
}

TEST(LevelFiles, ServedByKabloomServerAndBuiltByTheGame) {
    // Declared before the world because its address goes into the world's configuration. Locals
    // are destroyed in reverse order, so the server also outlives the world that sends requests to
    // it.
    kb::test::ServerProcess server(KABLOOM_DATA_DIR);
    kb::test::TestWorld world(1,
                              [&](ServiceBundleConfig& c) { c.services.level_server = server.base_url(); });
    register_module(world.engine);
    GameObject& o = world.engine.create_object("DontDestroy_manager");
    auto& s = o.add<session::DontDestroy_manager>();
    // Without this the builder would hold back until the formula step is done.
    s.finish_all = true;
    s.level = 7;
    world.engine.load_scene_now("Bando_Play");
    // The request goes over the loopback in real time; frames are stepped until it is in (at most 10 s).
    for (int i = 0; i < 2000 && !gen_stone::instances->gen_stone_finish; ++i) {
        world.step(1);
        // Frames alone pass much faster than a real reply arrives; the pause stretches the 2000
        // steps over the full waiting time.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(gen_stone::instances->gen_stone_finish);
    EXPECT_FALSE(world.engine.log().contains("Error"));
    // Trimmed because the builder keeps the level text without its surrounding white space.
    EXPECT_EQ(gen_stone::instances->map, std::string(trim(read(kFolder + "/7.txt"))));
    EXPECT_EQ(player::instances->so_luong_enemy, read_level_header(read(kFolder + "/7.txt")).count);
}

}  // namespace
}  // namespace kb::tank

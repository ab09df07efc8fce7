// The level text comes from a level server or a cached file: whatever it holds, reading it must not
// crash, hang or overflow, and every place it yields is a finite point.
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/text_fuzzer.h"
#include "tank/level_text.h"

namespace kb::tank {
namespace {

constexpr const char* kLevelAlphabet = "0123456789+-_# \n\r\t.estonegrasriv/x";

std::vector<std::string> sample_levels() {
    std::vector<std::string> out{kBuiltInLevel};
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KABLOOM_DATA_DIR) + "/A_armorix")) {
        std::ifstream in(entry.path(), std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

void read_whole_level(const std::string& text) {
    const std::size_t hash = text.find('#');
    LevelHeader header = read_level_header(text.substr(0, hash));
    if (header.present) {
        EXPECT_FALSE(std::isnan(header.speed));
        EXPECT_FALSE(std::isnan(header.enemy_speed));
    }
    for (const TileGroup& g : read_tile_groups(text)) {
        EXPECT_FALSE(g.kind.path.empty());
        for (Vec2 p : g.positions) {
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "a place from \"" << text << "\"";
        }
    }
}

TEST(LevelTextFuzz, MutatedAndRandomLevelTextsReadSafely) {
    kb::test::TextFuzzer fuzz(20261223);
    const std::vector<std::string> samples = sample_levels();
    ASSERT_GT(samples.size(), 1u);
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        switch (i % 3) {
            case 0:
                text = fuzz.mutate(fuzz.pick(samples), kLevelAlphabet, kb::test::edge_words());
                break;
            case 1:
                text = fuzz.random_text(kLevelAlphabet, 200);
                break;
            default:
                text = fuzz.random_text("", 120);  // any bytes
                break;
        }
        SCOPED_TRACE("input " + std::to_string(i));
        read_whole_level(text);
        if (HasFatalFailure())
            return;
    }
}

TEST(LevelTextFuzz, RowsAndColumnsAtTheEdgesOfAnIntPlaceFinitePoints) {
    // A 2 by 2 tile doubles its row and column: at the largest numbers that must not wrap around.
    // "-" separates the numbers, so only "_" pieces after a column can be negative.
    const char* const texts[] = {
        "#snow\n+2147483647-2147483647\n",
        "#river\n+2147483646-0\n",
        "#brick\n+2147483647-2147483647\n",
        "#stone\n+1073741824-1073741824_2147483647_2147483647\n",
        "#grass\n+2147483647-0_-2147483648_-2147483648\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::vector<TileGroup> groups = read_tile_groups(text);
        ASSERT_EQ(groups.size(), 1u);
        ASSERT_FALSE(groups[0].positions.empty());
        for (Vec2 p : groups[0].positions) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            // Far outside the field on the side the number says, never wrapped onto it.
            EXPECT_GT(std::fabs(p.y), 1.0e9f);
        }
    }
}

TEST(LevelTextFuzz, TheFileFormulaHoldsForAnyNumbers) {
    kb::test::TextFuzzer fuzz(7);
    const std::vector<int> edges = {INT_MIN, INT_MIN + 1, -1, 0, 1, 2, 30, 50, INT_MAX - 1, INT_MAX};
    for (int i = 0; i < 5000; ++i) {
        auto any = [&] {
            return fuzz.chance(0.4) ? fuzz.pick(edges) : static_cast<int>(fuzz.below(INT_MIN, INT_MAX));
        };
        const int level = any(), a = any(), b = any();
        LevelFile f = choose_level_file(level, a, b);
        SCOPED_TRACE(std::to_string(level) + " " + std::to_string(a) + "-" + std::to_string(b));
        if (b >= 1 && level > a && a > b) {
            EXPECT_GE(f.number, b);
            EXPECT_LT(f.number, a);
            EXPECT_GT(f.difference, 0);
        } else {
            EXPECT_EQ(f.number, level);
            EXPECT_EQ(f.difference, 0);
        }
    }
}

}  // namespace
}  // namespace kb::tank

// The tank field built from outside texts: a difficulty formula and a level text from the level server,
// mutated and random, with any level number. Building and playing a moment must never crash or overflow.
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
#include "tank_world.h"

namespace kb::tank {
namespace {

std::vector<std::string> sample_levels() {
    std::vector<std::string> out{kBuiltInLevel, test::kEmptyLevel};
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KABLOOM_DATA_DIR) + "/A_armorix")) {
        std::ifstream in(entry.path(), std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

TEST(LevelPlayFuzz, MutatedLevelsAndFormulasBuildAndPlay) {
    kb::test::TextFuzzer fuzz(424242);
    const std::vector<std::string> samples = sample_levels();
    const std::vector<int> edges = {INT_MIN, -1, 0, 1, 2, 20, 30, 50, 51, 1000, INT_MAX};
    for (int i = 0; i < 400; ++i) {
        std::string map =
            fuzz.mutate(fuzz.pick(samples), "0123456789+-_# \nstonegrasriv", kb::test::edge_words());
        if (map.size() > 4000)
            map.resize(4000);  // a long text only makes more tiles
        auto any = [&] {
            return fuzz.chance(0.5) ? fuzz.pick(edges) : static_cast<int>(fuzz.below(-5, 120));
        };
        const int level = any();
        SCOPED_TRACE("input " + std::to_string(i) + ", level " + std::to_string(level) + ": " + map);
        test::TankWorld w(static_cast<std::uint64_t>(i) + 1);
        w.session->a = any();
        w.session->b = any();
        w.play(map, level);
        ASSERT_NE(player::instances.get(), nullptr);
        w.run(0.5f);
        EXPECT_TRUE(std::isfinite(w.tank_object().position().x));
    }
}

TEST(LevelPlayFuzz, AnEnemyCountAtTheIntLimitAboveTheBandDoesNotOverflow) {
    // Level 100 lies far above the formula's band 50-30, so the count grows with the difference.
    test::TankWorld w;
    w.session->a = 50;
    w.session->b = 30;
    w.play("+t-6-18-4-12-2147483647", 100, false);
    EXPECT_EQ(w.tank().total_enemy, INT_MAX);
}

}  // namespace
}  // namespace kb::tank

namespace kb::tank {
namespace {

TEST(LevelPlayFuzz, SpeedsTooLargeForAFloatKeepTheFieldFinite) {
    const char* const headers[] = {"+t-1e39-1e39-1e39-1e39-20", "+t-1e300-18-1e300-12-20",
                                   "+t-3.4e38-3.4e38-3.4e38-3.4e38-20"};
    for (const char* header : headers) {
        SCOPED_TRACE(header);
        test::TankWorld w;
        w.play(header, 1);
        w.engine.input().queue(
            PointerEvent{PointerEventKind::down, 0, w.engine.screen_rect(*w.engine.find("press_Up")).centre});
        w.run(2.0f);
        Vec3 p = w.tank_object().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p.x << ", " << p.y;
        for (auto& r : w.tank().list_enemy) {
            if (GameObject* e = r.get()) {
                EXPECT_TRUE(std::isfinite(e->position().x) && std::isfinite(e->position().y));
            }
        }
    }
}

}  // namespace
}  // namespace kb::tank

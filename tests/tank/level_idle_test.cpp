// The bundled levels played with nobody at the controls: on the first levels the castle holds for the
// first half minute, whatever the enemies' dice.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tank/level_text.h"
#include "tank_world.h"

namespace kb::tank {
namespace {

std::string level_file(int n) {
    std::ifstream in(std::string(KABLOOM_DATA_DIR) + "/A_armorix/" + std::to_string(n) + ".txt",
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LevelIdle, TheFirstFiveLevelsKeepTheCastleForHalfAMinuteWithNoInput) {
    for (int level = 1; level <= 5; ++level) {
        const std::string map = level_file(level);
        ASSERT_FALSE(map.empty()) << level;
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
            test::TankWorld w(seed);
            w.play(map, level);
            ASSERT_EQ(w.tank().so_luong_enemy, read_level_header(map).count);
            int frame = 0;
            for (; frame < 30 * 60 && !w.tank().eagle_is_shooted; ++frame)
                w.step(1);
            EXPECT_FALSE(w.tank().eagle_is_shooted) << "the eagle fell after " << frame / 60.0f << " s";
            EXPECT_GT(w.tank().list_enemy.size(), 3u) << "the waves kept coming";
        }
    }
}

}  // namespace
}  // namespace kb::tank

/*
 * Checks how a level text becomes a playing field and how the castle changes while a shovel is
 * active. The text tests set session values and server or cached files before loading the scene,
 * step a few frames, and then inspect the built objects, the session, the files and the log. Tests
 * that use w.play supply the text through the session, so nothing is fetched. The shovel tests
 * start from a finished field, raise a flag on the player or the builder, and run the clock to
 * either side of the 15 s limit.
 */
#include "tank/gen_stone.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/services/file_storage.h"
#include "tank/level_text.h"
#include "tank_world.h"

namespace kb::tank {
namespace {

using test::TankWorld;

// Obtaining the level text
// ----------------------------------------------------------------------------------------------------------

TEST(GenStoneLevelText, OfflineWithoutCacheBuildsTheBuiltInLevel) {
    // No server file and no cached copy are written here, so both sources fail and the built-in
    // text is used.
    TankWorld w;
    w.session->level = 1;
    w.engine.load_scene_now("Bando_Play");
    w.step(5);
    ASSERT_TRUE(w.builder().gen_stone_finish);
    EXPECT_TRUE(w.engine.log().contains("Error"));
    EXPECT_EQ(w.builder().map, kBuiltInLevel);
    EXPECT_EQ(w.session->map_store, kBuiltInLevel);
    EXPECT_EQ(w.session->level_store, 1);
    // A cell is 2 units wide. Column 10, row 3 starts at (20, 6), and its first quarter is centred
    // at (20.5, 6.5). Snow is one full tile, so column 12, row 9 gives the cell's centre, (25,
    // 19).
    EXPECT_NE(w.at("stone", {20.5f, 6.5f}), nullptr) << "stone at row 3 column 10";
    EXPECT_NE(w.at("snow", {25.0f, 19.0f}), nullptr) << "snow at row 9 column 12";
    EXPECT_NE(w.at("river", {1.0f, 1.0f}), nullptr) << "river at row 0 column 0";
    EXPECT_EQ(w.tank().so_luong_enemy, 20);
    EXPECT_FLOAT_EQ(w.builder().bullet_speed, 18.0f);
    EXPECT_FLOAT_EQ(w.tank().speed, 6.0f);
    GameObject* grass = w.named("grass").front();
    EXPECT_FLOAT_EQ(grass->position().z, -1.0f);
    EXPECT_EQ(grass->parent()->name(), "group_grass");
}

TEST(GenStoneLevelText, ServerFileIsUsedAndCachedUnderItsName) {
    TankWorld w;
    // The surrounding spaces and the newline tell the two uses apart: the builder works with the
    // trimmed text, while the cache keeps the bytes as they came.
    w.world.write_server_file("A_armorix/2.txt", "  +t-7-19-5-13-15 #stone+0-0 \n");
    w.session->level = 2;
    w.engine.load_scene_now("Bando_Play");
    w.step(5);
    ASSERT_TRUE(w.builder().gen_stone_finish);
    EXPECT_EQ(w.builder().map, "+t-7-19-5-13-15 #stone+0-0");
    // One stone cell is built as four quarter objects; a river cell is a single object.
    EXPECT_EQ(w.named("stone").size(), 4u);
    EXPECT_EQ(w.tank().so_luong_enemy, 15);
    EXPECT_FLOAT_EQ(w.tank().speed, 7.0f);
    EXPECT_TRUE(w.engine.log().contains(w.world.private_dir()));
    auto cached = w.world.files().read_all(w.world.private_dir() + "/2.txt");
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(*cached, "  +t-7-19-5-13-15 #stone+0-0 \n") << "the raw bytes are cached";
    EXPECT_FALSE(w.engine.log().contains("Error"));
}

TEST(GenStoneLevelText, ServerFailureFallsBackToTheCachedCopy) {
    TankWorld w;
    // Only the cache holds level 3, so the request fails first. The log stays without "Error"
    // because the copy still provides a level.
    w.world.files().write_all(w.world.private_dir() + "/3.txt", "+t-7-19-5-13-12 #river+1-1");
    w.session->level = 3;
    w.engine.load_scene_now("Bando_Play");
    w.step(5);
    ASSERT_TRUE(w.builder().gen_stone_finish);
    EXPECT_EQ(w.named("river").size(), 1u);
    EXPECT_EQ(w.tank().so_luong_enemy, 12);
    EXPECT_FALSE(w.engine.log().contains("Error"));
}

TEST(GenStoneLevelText, ReplayingTheSameLevelBuildsFromTheSessionWithoutARequest) {
    TankWorld w;
    w.play("+t-6-18-4-12-20 #brick+0-0", 4, false);
    EXPECT_TRUE(w.builder().gen_stone_finish);
    EXPECT_EQ(w.named("brick").size(), 4u);
    // A fetched level would have been cached under its number, so the absent file shows that no
    // download took place.
    EXPECT_FALSE(std::filesystem::exists(w.world.private_dir() + "/4.txt"));
    EXPECT_FALSE(w.engine.log().contains("Error"));
}

TEST(GenStoneLevelText, TheBuiltLevelAsksForAPacedInterstitial) {
    TankWorld w;
    w.session->enabled = false;  // keeps the session from taking the request before the test reads it
    w.session->level_store = 1;
    w.session->map_store = test::kEmptyLevel;
    w.engine.load_scene_now("Bando_Play");
    w.step(1);
    ASSERT_TRUE(w.builder().gen_stone_finish);
    EXPECT_TRUE(w.session->run_inter_status);
}

TEST(GenStoneLevelText, WaitsForTheFormulaStep) {
    TankWorld w;
    w.session->enabled = false;  // its own formula step would finish at once
    w.session->finish_all = false;
    w.session->level_store = 1;
    w.session->map_store = test::kEmptyLevel;
    w.engine.load_scene_now("Bando_Play");
    w.step(3);
    // One frame is enough to build from a stored text, as the last step of this test shows, so
    // three frames without an eagle mean that the builder is waiting for finish_all.
    EXPECT_FALSE(w.builder().already_start_gen_0);
    EXPECT_TRUE(w.named("eagle").empty());
    w.session->finish_all = true;
    w.step(1);
    EXPECT_TRUE(w.builder().gen_stone_finish);
    EXPECT_EQ(w.named("eagle").size(), 1u);
}

TEST(GenStoneLevelText, FormulaBandFetchesTheBandFileAndRaisesDifficulty) {
    TankWorld w;
    w.session->a = 50;
    w.session->b = 30;
    w.world.write_server_file("A_armorix/31.txt", "+t-6-18-4-12-20");
    w.session->level = 51;
    w.engine.load_scene_now("Bando_Play");
    w.step(5);
    ASSERT_TRUE(w.builder().gen_stone_finish);
    EXPECT_FALSE(w.engine.log().contains("Error"));
    // Level 51 lies above a = 50, so it draws from files 30 to 49 and gets file 31, a difference
    // of 51 - 31 = 20. Each point adds 0.01 to both speeds, giving 6 + 0.2 and 4 + 0.2, and 0.2 to
    // the enemy count, giving 20 + 4 = 24.
    EXPECT_EQ(w.builder().level_chench_lech, 20);
    EXPECT_FLOAT_EQ(w.builder().speed, 6.2f);
    EXPECT_FLOAT_EQ(w.builder().enemy_speed, 4.2f);
    EXPECT_EQ(w.tank().so_luong_enemy, 24);
    EXPECT_EQ(w.tank().total_enemy, 24);
}

TEST(GenStoneLevelText, EnemyCountRounding) {
    struct Case {
        int a, b, level;  // the formula and level giving the difference D
        const char* header;
        int expected;
    };
    // In the first row, level 4 is above a = 3 and uses file 2, so D = 4 - 2 = 2 and 2 x 0.2 = 0.4
    // adds nothing. In the second, level 5 also uses file 2, so D = 3 and 0.6 adds one enemy. The
    // rows with a and b at 0 have no difference, so 11 stays 11.
    const Case cases[] = {
        {3, 1, 4, "+t-6-18-4-12-20", 20},  // D 2: 0.4 rounds to 0
        {4, 1, 5, "+t-6-18-4-12-20", 21},  // D 3: 0.6 rounds to 1
        {0, 0, 1, "+t-6-18-4-12-8", 20},   // 8 is not above 10: the player's 20 stays
        {0, 0, 1, "+t-6-18-4-12-11", 11}, {0, 0, 1, "+t-6-18-4", 20},  // a short header sets nothing
    };
    for (const Case& c : cases) {
        TankWorld w;
        w.session->a = c.a;
        w.session->b = c.b;
        w.play(c.header, c.level, false);
        EXPECT_EQ(w.tank().total_enemy, c.expected) << c.header << " at level " << c.level;
    }
}

TEST(GenStoneLevelText, PlayerSpeedTakenOnlyAboveOne) {
    {
        TankWorld w;
        w.play("+t-0.5-18-4-12-20", 10, false);
        // 0.5 is not above 1, so the speed comes from the level instead: 10 x 0.03 + 4 = 4.3.
        EXPECT_FLOAT_EQ(w.tank().speed, 10 * 0.03f + 4.0f);
    }
    TankWorld w;
    w.play("+t-1.5-18-4-12-20", 10, false);
    EXPECT_FLOAT_EQ(w.tank().speed, 1.5f);
}

// The castle
// ----------------------------------------------------------------------------------------------------------

TEST(GenStoneCastle, EightQuartersAroundTheEagle) {
    TankWorld w;
    w.play(test::kEmptyLevel, 1, false);
    gen_stone& g = w.builder();
    ASSERT_TRUE(g.go_eagle);
    EXPECT_EQ(g.go_eagle->name(), "eagle");
    EXPECT_EQ(g.go_eagle->position(), (Vec3{13.0f, 1.0f, 1.0f}));
    EXPECT_EQ(g.go_eagle->parent()->name(), "group_castle");
    // The eagle covers x 12 to 14 and y 0 to 2. Three quarters stand on each side and two more
    // close the top; below lies the edge of the field. The order matters as well, because another
    // test relies on index 5 being (12.5, 2.5).
    const std::vector<Vec2> expected = {{11.5f, 0.5f}, {14.5f, 0.5f}, {11.5f, 1.5f}, {14.5f, 1.5f},
                                        {11.5f, 2.5f}, {12.5f, 2.5f}, {13.5f, 2.5f}, {14.5f, 2.5f}};
    ASSERT_EQ(g.list_brick_castle.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        GameObject* b = g.list_brick_castle[i].get();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->name(), "brick-castle");
        EXPECT_EQ(b->position().xy(), expected[i]) << i;
    }
}

class GenStoneShovel : public ::testing::Test {
  protected:
    void SetUp() override { w.play(test::kEmptyLevel, 1, false); }
    // A negative sprite skips the sprite check, for moments when the castle is hidden or blinking.
    // All eight quarters must exist, since an empty slot ends the helper at the ASSERT.
    void expect_castle(const char* name, bool shown, int sprite) {
        for (auto& r : w.builder().list_brick_castle) {
            ASSERT_NE(r.get(), nullptr);
            EXPECT_EQ(r->name(), name);
            EXPECT_EQ(r->active_self(), shown);
            if (sprite >= 0) {
                EXPECT_EQ(r->sprite()->index, sprite);
            }
        }
    }
    TankWorld w;
};

TEST_F(GenStoneShovel, PlayerShovelTurnsTheCastleToStoneBlinksThenBrick) {
    w.tank().a_xeng = true;
    w.step(1);
    EXPECT_FALSE(w.tank().a_xeng) << "the builder consumes the player's flag";
    expect_castle("stone", true, 29);
    // Blinking starts at 15 - 2 = 13 s, so at 12.5 s it must still be off. The later runs reach
    // 13.5 s and 15.1 s.
    w.run(12.5f);
    EXPECT_FALSE(w.builder().a_xeng_ani);
    w.run(1.0f);  // 13.5 s: within the last 2 s
    EXPECT_TRUE(w.builder().a_xeng_ani);
    expect_castle("stone", true, -1);
    w.run(1.6f);  // past 15 s
    EXPECT_FALSE(w.builder().a_xeng);
    EXPECT_FALSE(w.builder().a_xeng_ani);
    expect_castle("brick-castle", true, 30);
}

TEST_F(GenStoneShovel, EnemyShovelRemovesTheCastleFor15Seconds) {
    w.builder().a_xeng_enemy = true;
    w.step(1);
    expect_castle("disable-brick-castle", false, -1);
    // Still hidden at 14.8 s, and back by 15.2 s after the next run, which places the end close to
    // 15 s.
    w.run(14.8f);
    expect_castle("disable-brick-castle", false, -1);
    w.run(0.4f);
    expect_castle("brick-castle", true, 30);
}

TEST_F(GenStoneShovel, PlayerShovelDuringEnemyShovel) {
    w.builder().a_xeng_enemy = true;
    w.run(5.0f);
    w.tank().a_xeng = true;
    w.step(1);
    expect_castle("stone", true, 29);  // back at once, as stone
    // The two timers run separately. The enemy's reaches 5.0 + 10.2 = 15.2 s and ends, while the
    // player's has used only 10.2 s of its 15.
    w.run(10.2f);                      // the enemy's 15 s end: brick while the player's timer runs
    EXPECT_TRUE(w.builder().a_xeng);
    expect_castle("brick-castle", true, -1);
    // Brings the player's own timer to about 15.2 s. It ends on a castle that is already brick and
    // must leave it so.
    w.run(5.0f);
    EXPECT_FALSE(w.builder().a_xeng);
    expect_castle("brick-castle", true, 30);
}

TEST_F(GenStoneShovel, QuarterDestroyedAsStoneIsBuiltAgain) {
    w.tank().a_xeng = true;
    w.step(1);
    GameObject* lost = w.builder().list_brick_castle[5].get();
    w.engine.destroy(*lost);  // as a gun shell does
    w.step(1);
    // The slot stays empty while the shovel lasts; the quarter is made anew only when the castle
    // returns to brick.
    EXPECT_EQ(w.builder().list_brick_castle[5].get(), nullptr);
    w.run(15.2f);
    GameObject* again = w.builder().list_brick_castle[5].get();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name(), "brick-castle");
    EXPECT_EQ(again->position().xy(), (Vec2{12.5f, 2.5f}));
    EXPECT_EQ(again->parent()->name(), "group_castle");
    // Eight in total shows that only the lost quarter was created and the seven others were
    // reused.
    EXPECT_EQ(w.named("brick-castle").size(), 8u);
}

}  // namespace
}  // namespace kb::tank

/*
 * Drives a whole TestWorld to check how the platform services are wired into the engine. The
 * engine's service pointers must be the world's own objects, and HTTP answers and advert callbacks
 * arrive only as the world is stepped. The advert tests separate two clocks: engine frames stop
 * behind an advert, while its countdown follows real time.
 */
#include "platform/services/service_bundle.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_world.h"

namespace kb {
namespace {

TEST(ServiceBundleTest, GivesTheEngineItsServicesWithPreferencesInThePrivateFolder) {
    test::TestWorld world;
    Services* services = world.engine.services();
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->prefs, &world.prefs());
    EXPECT_EQ(services->http, &world.http());
    EXPECT_EQ(services->files, &world.files());
    EXPECT_EQ(services->ads, &world.ads());
    // Writing first makes the file check below hold whether the store creates its file on opening
    // or on the first write.
    services->prefs->set_int("level", 4);
    EXPECT_TRUE(std::filesystem::exists(world.private_dir() + "/prefs.sqlite3"));
    // Callers append a relative path straight to level_server, as the next test does, so the slash
    // must already be there.
    EXPECT_EQ(services->settings.level_server.back(), '/');
    EXPECT_EQ(services->settings.level_server.rfind("file://", 0), 0u);
}

TEST(ServiceBundleTest, HttpCompletionsArriveThroughTheEngineFrame) {
    test::TestWorld world;
    world.write_server_file("A_armorix/0_level.txt", "35-20");
    std::string text;
    auto request =
        world.http().get({}, world.engine.services()->settings.level_server + "A_armorix/0_level.txt",
                         [&](const HttpResult& r) { text = r.text; });
    // The callback runs inside a step, so the loop stops at the first finished frame and gives up
    // after 600.
    for (int i = 0; i < 600 && !request->done(); ++i)
        world.step();
    ASSERT_TRUE(request->done());
    EXPECT_TRUE(request->result().ok) << request->result().error;
    EXPECT_EQ(text, "35-20");
}

TEST(ServiceBundleTest, EngineFramesStandStillWhileAnAdvertIsInFront) {
    test::TestWorld world;
    std::shared_ptr<Advert> advert;
    world.ads().load_interstitial("unit", AdRequest{},
                                  [&](std::shared_ptr<Advert> a, std::optional<AdError>) { advert = a; });
    world.step();
    ASSERT_TRUE(advert);
    std::int64_t frames = world.engine.time().frame_count;
    advert->show();
    world.run(2.0f);
    EXPECT_EQ(world.engine.time().frame_count, frames) << "the game is paused behind the advert";
    EXPECT_GT(world.ads().seconds_left(), 0.0f);
    world.ads().close();
    // Exactly ten more frames are expected, so the tick that handles the close must already run
    // one.
    world.step(10);
    EXPECT_EQ(world.ads().showing(), nullptr);
    EXPECT_EQ(world.engine.time().frame_count, frames + 10) << "frames run again from the tick it closes";
}

TEST(ServiceBundleTest, TheAdvertCountdownRunsOnRealTimeWhileTheGameIsPaused) {
    test::TestWorld world;
    world.engine.time().time_scale = 0.0f;
    std::shared_ptr<Advert> advert;
    world.ads().load_rewarded("unit", AdRequest{},
                              [&](std::shared_ptr<Advert> a, std::optional<AdError>) { advert = a; });
    world.step();
    ASSERT_TRUE(advert);
    bool rewarded = false;
    advert->show([&](const AdReward&) { rewarded = true; });
    // The two runs stop at 4.9 s and 5.1 s, either side of the countdown's end; with time_scale at
    // 0, scaled time could not get there.
    world.run(4.9f);
    EXPECT_FALSE(rewarded);
    world.run(0.2f);
    EXPECT_TRUE(rewarded);
    EXPECT_EQ(world.ads().showing(), nullptr);
}

}  // namespace
}  // namespace kb

/*
 * Drives a Runtime with a fixed frame step and checks what start and tick do. Each test builds its
 * Runtime from the fixture's config(), whose scene registration plants a StartCounter in "Home"
 * that records when objects start. The other tests read a preference back through the services, or
 * show an advert and watch the frame count stand still until it is closed.
 */
#include "app/runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/core/engine.h"
#include "support/temp_dir.h"

namespace kb::app {
namespace {

constexpr float kDt = 1.0f / 60.0f;

/// Counts its starts; it lives on the test's "Home".
class StartCounter : public Behaviour {
  public:
    std::string_view class_name() const override { return "StartCounter"; }
    void start() override { ++starts; }
    // Static because the scene lambda creates the object and the test holds no pointer to it. The
    // count outlives each Runtime, so a test that reads it sets it to zero first.
    static inline int starts = 0;
};

class RuntimeTest : public ::testing::Test {
  protected:
    RuntimeConfig config() {
        RuntimeConfig c;
        c.seed = 9;
        c.width = 800;
        c.height = 480;
        c.services.private_dir = dir.file("private");
        // With no delay a requested advert arrives by the next tick, which the advert test relies
        // on.
        c.services.ads.load_delay_seconds = 0.0f;
        c.register_scenes = [](Engine& e) {
            e.scenes().add_part("Home", [](Engine& engine) {
                GameObject& keeper = engine.create_object("keeper");
                keeper.add<StartCounter>();
                engine.dont_destroy_on_load(keeper);
            });
        };
        return c;
    }
    test::TempDir dir;
};

TEST_F(RuntimeTest, StartsOnHomeWithOneFrameRun) {
    StartCounter::starts = 0;
    Runtime runtime(config());
    EXPECT_EQ(runtime.engine().screen().width, 800);
    EXPECT_EQ(runtime.engine().screen().height, 480);
    ASSERT_NE(runtime.engine().services(), nullptr);
    runtime.start(kDt);
    EXPECT_EQ(runtime.engine().screen_name(), "Home");
    EXPECT_EQ(runtime.engine().time().frame_count, 1);
    EXPECT_EQ(StartCounter::starts, 1) << "the first frame started the screen's objects";
}

TEST_F(RuntimeTest, TheEggSymbolsOptionStoresTheSettingOn) {
    for (bool on : {false, true}) {
        RuntimeConfig c = config();
        c.egg_symbols = on;
        Runtime runtime(std::move(c));
        EXPECT_EQ(runtime.services().prefs().get_int("egg_symbols"), on ? 1 : 0);
    }
}

TEST_F(RuntimeTest, NoFrameRunsWhileAnAdvertIsInFront) {
    Runtime runtime(config());
    runtime.start(kDt);
    std::shared_ptr<Advert> advert;
    runtime.services().ads().load_interstitial(
        "unit", AdRequest{}, [&](std::shared_ptr<Advert> a, std::optional<AdError>) { advert = a; });
    EXPECT_TRUE(runtime.tick(kDt));
    ASSERT_TRUE(advert);
    advert->show();
    auto frames = runtime.engine().time().frame_count;
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(runtime.tick(kDt));
    EXPECT_EQ(runtime.engine().time().frame_count, frames);
    EXPECT_NE(runtime.advert_showing(), nullptr);
    runtime.services().ads().close();
    // The tick right after close() may return either value; it fails only if it reports a frame
    // while an advert is still up. The tick after that must run one.
    EXPECT_FALSE(runtime.tick(kDt) && runtime.advert_showing() != nullptr);
    EXPECT_EQ(runtime.advert_showing(), nullptr);
    EXPECT_TRUE(runtime.tick(kDt));
    EXPECT_GT(runtime.engine().time().frame_count, frames);
}

}  // namespace
}  // namespace kb::app

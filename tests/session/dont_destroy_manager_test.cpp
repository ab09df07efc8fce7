/*
 * Tests the session object that is created with the Home scene and lives on across scene changes.
 * Loading Home makes it read stored progress, request the difficulty formula and start its advert
 * timers, so each test prepares preferences, files and server before that load. Afterwards the
 * tests step the world and read the session's public fields and the log. The advert tests act as
 * the game does: they set a request flag on the session, step once and see what was shown, logged
 * or cleared.
 */
#include "session/dont_destroy_manager.h"

#include <gtest/gtest.h>

#include <optional>

#include "loopback.h"
#include "platform/services/simulated_ad_network.h"
#include "session_test_support.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace kb::session {
namespace {

using test::log_count;
using test::session;
using test::step_until;

// Creation and the stored progress
// ---------------------------------------------------------------------------------------------------------

TEST(SessionCreation, AFreshDeviceStartsAtLevelOneWithTheMenuFlagSet) {
    kb::test::TestWorld world;
    test::prepare(world);
    world.engine.load_scene_now("Home");
    world.step(2);  // the ad network reports its initialisation on the next poll

    DontDestroy_manager& s = session();
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.level_bomb, 1);
    EXPECT_TRUE(s.fisrt_load_mainmenu);
    EXPECT_EQ(s.life_left, 0);
    EXPECT_EQ(s.time_play_bando, 0);
    // The stored value is logged before it is corrected, so an empty store leaves both this line
    // and the correction line below.
    EXPECT_TRUE(world.engine.log().contains("level = 0"));
    EXPECT_TRUE(world.engine.log().contains(" 1 level = 1"));
    EXPECT_TRUE(world.engine.log().contains("android"));
    EXPECT_TRUE(world.ads().initialized());
    EXPECT_TRUE(world.ads().pause_app_while_showing());
}

// Each row starts from its own stored values. The correction line follows `level` alone: with 12
// stored and no max_level_bomb, level_bomb still becomes 1 but nothing about a correction is
// logged.
TEST(SessionCreation, StoredLevelsAreLoadedAndZeroOrAbsentBecomesOne) {
    struct Case {
        std::optional<int> level, max_level_bomb;
        int want_level, want_level_bomb;
        bool logs_correction;
    } cases[] = {
        {7, 4, 7, 4, false},
        {0, 0, 1, 1, true},
        {std::nullopt, std::nullopt, 1, 1, true},
        {12, std::nullopt, 12, 1, false},
    };
    // A new world per row is needed because stored values are read when the session is created,
    // and a living session ignores later changes.
    for (const Case& c : cases) {
        kb::test::TestWorld world;
        test::prepare(world);
        if (c.level)
            world.prefs().set_int("level", *c.level);
        if (c.max_level_bomb)
            world.prefs().set_int("max_level_bomb", *c.max_level_bomb);
        world.engine.load_scene_now("Home");
        SCOPED_TRACE("level " + (c.level ? std::to_string(*c.level) : std::string("absent")));
        EXPECT_EQ(session().level, c.want_level);
        EXPECT_EQ(session().level_bomb, c.want_level_bomb);
        // An absent key reads as 0, so it is logged just like a stored zero.
        EXPECT_TRUE(world.engine.log().contains("level = " + std::to_string(c.level.value_or(0))));
        EXPECT_EQ(world.engine.log().contains(" 1 level = 1"), c.logs_correction);
    }
}

TEST(SessionCreation, ReturningToTheFirstSceneKeepsTheSessionAndRemovesTheCopy) {
    kb::test::TestWorld world;
    test::prepare(world);
    world.engine.load_scene_now("Home");
    world.step();
    // The address is kept to tell the original from a copy. The values set next differ from those
    // of a fresh session, so a replaced or reset object would show.
    DontDestroy_manager* first = &session();
    first->level = 5;
    first->kind_game = "tank";
    first->map_store = "#map";
    first->score_int = 300;
    // Stored progress that a new copy would read must not leak into the living session.
    world.prefs().set_int("level", 9);

    world.engine.load_scene("home_bomb");
    world.step();
    world.engine.load_scene("Home");
    // Home brings its own session object again; the extra steps leave time for that copy to be
    // made and removed before the objects are counted.
    world.step(3);

    EXPECT_EQ(DontDestroy_manager::instances.get(), first);
    int sessions = 0;
    for (GameObject* o : world.engine.objects())
        sessions += o->get<DontDestroy_manager>() != nullptr;
    EXPECT_EQ(sessions, 1);
    EXPECT_EQ(first->level, 5);
    EXPECT_EQ(first->kind_game, "tank");
    EXPECT_EQ(first->map_store, "#map");
    EXPECT_EQ(first->score_int, 300);
    // The start-up line appears once, so the copy was removed without running the start-up
    // logging.
    EXPECT_EQ(log_count(world.engine, "android"), 1);
}

// The difficulty formula
// ---------------------------------------------------------------------------------------------------------

TEST(DownloadFormula, ReadsTheFormulaTextLeniently) {
    // The text is split at each dash and the first two parts are read as numbers, with unreadable
    // parts giving 0. So "-5-3" has an empty first part and yields 0 and 5, and the 3 is ignored.
    // Without a dash both values are 0, even for "50".
    struct Case {
        const char* text;
        int a, b;
    } cases[] = {
        {"50-30\n", 50, 30}, {"50-30-7", 50, 30},    {"x-30", 0, 30}, {"50", 0, 0},
        {"", 0, 0},          {"  35 - 20 ", 35, 20}, {"-5-3", 0, 5},  {"+4-x", 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("formula \"") + c.text + "\"");
        kb::test::TestWorld world;
        test::prepare(world);
        world.write_server_file("A_armorix/0_level.txt", c.text);
        world.engine.load_scene_now("Home");
        // The answer takes some frames to arrive, so a and b are read only once finish_all is set.
        ASSERT_TRUE(step_until(world, [] { return session().finish_all; }));
        EXPECT_EQ(session().a, c.a);
        EXPECT_EQ(session().b, c.b);
        // The raw answer replaces the cached copy, even when it is empty.
        EXPECT_EQ(world.files().read_all(world.private_dir() + "/0_level.txt"), std::string(c.text));
    }
}

// A 404 must not be taken for a formula: the cached text is used and left as it was. With no cache
// both numbers are 0 and no cache file appears.
TEST(DownloadFormula, FetchesFromALevelServerAndFallsBackOnAnErrorStatus) {
    struct Case {
        std::optional<std::string> served;  // none: the server answers 404
        std::optional<std::string> cached;
        int a, b;
        std::optional<std::string> cache_after;
    } cases[] = {
        {std::string("50-30\n"), std::string("1-1"), 50, 30, std::string("50-30\n")},
        {std::nullopt, std::string("40-25"), 40, 25, std::string("40-25")},
        {std::nullopt, std::nullopt, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.served ? "served " + *c.served : std::string("not served"));
        kb::test::TempDir root;
        if (c.served)
            root.write("A_armorix/0_level.txt", *c.served);
        kb::test::ServerProcess server(root.path());
        // The server's address is known only once it is running, so it starts first and the
        // callback puts its URL into the configuration while the world is built.
        kb::test::TestWorld world(
            1, [&](ServiceBundleConfig& config) { config.services.level_server = server.base_url(); });
        test::prepare(world);
        // The cached copy has to be in place before Home is loaded, since that load starts the
        // request. It needs the world first, because the world supplies the private folder.
        if (c.cached) {
            ASSERT_TRUE(world.files().write_all(world.private_dir() + "/0_level.txt", *c.cached));
        }
        world.engine.load_scene_now("Home");
        ASSERT_TRUE(step_until(world, [] { return session().finish_all; }));
        EXPECT_EQ(session().a, c.a);
        EXPECT_EQ(session().b, c.b);
        EXPECT_EQ(world.files().read_all(world.private_dir() + "/0_level.txt"), c.cache_after);
        // The fallback would give the same numbers if no request were sent, so the server's own
        // log must show that the formula was asked for.
        bool asked = false;
        for (const std::string& line : server.lines())
            asked = asked || line.find("/A_armorix/0_level.txt") != std::string::npos;
        EXPECT_TRUE(asked);
    }
}

// Here no HTTP status comes back at all, unlike the 404 case, yet the result must be the same: the
// cached numbers, or 0 and 0 without a cache.
TEST(DownloadFormula, FallsBackToTheCachedCopyWhenTheServerIsDown) {
    struct Case {
        std::optional<std::string> cached;
        int a, b;
    } cases[] = {{std::string("40-25\n"), 40, 25}, {std::nullopt, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cached ? "with a cached formula" : "without a cached formula");
        kb::test::TestWorld world(
            1, [](ServiceBundleConfig& config) { config.services.level_server = test::refused_base_url(); });
        test::prepare(world);
        if (c.cached) {
            ASSERT_TRUE(world.files().write_all(world.private_dir() + "/0_level.txt", *c.cached));
        }
        world.engine.load_scene_now("Home");
        ASSERT_TRUE(step_until(world, [] { return session().finish_all; }));
        EXPECT_EQ(session().a, c.a);
        EXPECT_EQ(session().b, c.b);
    }
}

TEST(DownloadFormula, AServerThatNeverAnswersTimesOutToTheCachedCopy) {
    // Declared before the world so that it is destroyed after it and outlasts the request.
    test::SilentListener silent;
    kb::test::TestWorld world(
        1, [&](ServiceBundleConfig& config) { config.services.level_server = silent.base_url(); });
    test::prepare(world);
    ASSERT_TRUE(world.files().write_all(world.private_dir() + "/0_level.txt", "60-45"));
    world.engine.load_scene_now("Home");

    // Frames of a fixed 1/60 s: the time-out counts them, not the wall clock.
    world.run(DontDestroy_manager::kFormulaTimeoutSeconds - 0.5f);
    EXPECT_FALSE(session().finish_all);
    world.run(0.6f);
    ASSERT_TRUE(step_until(world, [] { return session().finish_all; }));
    EXPECT_EQ(session().a, 60);
    EXPECT_EQ(session().b, 45);
    EXPECT_TRUE(world.engine.log().contains("DontDestroy_manager: the formula request timed out"));
}

// Advert pacing
// ---------------------------------------------------------------------------------------------------------

class AdvertPacing : public ::testing::Test {
  protected:
    void SetUp() override {
        test::prepare(world);
        world.engine.load_scene_now("Home");
        // The game select acts on no advert flag (the home screen would take a reward), so the flags stay
        // as the pacing leaves them.
        world.engine.load_scene_now("home_bomb");
    }
    /// Count of `line` in the log.
    long count(const std::string& line) { return log_count(world.engine, line); }

    kb::test::TestWorld world;
};

TEST_F(AdvertPacing, NothingLoadsBeforeTheFirstTenSecondCheck) {
    // The runs end at 9.9 s and 10.1 s, so the first check must fall between them.
    world.run(9.9f);
    EXPECT_EQ(count("Loading rewarded ad."), 0);
    EXPECT_EQ(count("Loading interstitial ad."), 0);
    world.run(0.2f);
    EXPECT_EQ(count("Loading rewarded ad."), 1);
    EXPECT_EQ(count("Loading interstitial ad."), 1);
    // The load callbacks arrive from the ad network on a later step than the request.
    world.step();
    EXPECT_NE(session()._rewardedAd, nullptr);
    EXPECT_NE(session()._interstitialAd, nullptr);
    EXPECT_TRUE(std::any_of(world.engine.log().all().begin(), world.engine.log().all().end(),
                            [](const std::string& line) {
                                return line.starts_with("Rewarded ad loaded with response : simulated");
                            }));
    // Readiness shows only at the next check.
    EXPECT_FALSE(session().is_Reward_already);
    world.run(10.0f);
    EXPECT_TRUE(session().is_Reward_already);
}

TEST_F(AdvertPacing, APacedRequestIsDroppedWithinSixtySecondsOfAShowAndShownAfter) {
    world.run(10.5f);  // both adverts loaded
    // This show starts the sixty seconds against which the paced requests below are measured.
    session().show_inter_status = true;
    world.step();
    EXPECT_EQ(count("Showing interstitial ad."), 1);
    ASSERT_NE(world.ads().showing(), nullptr);
    // The advert must be gone before time is run on, because engine frames stand still while one
    // is in front.
    world.ads().finish();
    world.step();

    world.run(30.0f);
    session().run_inter_status = true;
    world.step();
    // The flag is cleared even though nothing was shown, so a dropped request is not kept and
    // served later.
    EXPECT_FALSE(session().run_inter_status);
    EXPECT_EQ(count("RUN show interstitial"), 2);
    EXPECT_EQ(count("Showing interstitial ad."), 1) << "a request 30 s after a show is dropped";
    EXPECT_TRUE(session().load_inter_status);

    world.run(35.0f);  // 65 s after the show; a fresh interstitial has been loaded meanwhile
    session().run_inter_status = true;
    world.step();
    EXPECT_EQ(count("Showing interstitial ad."), 2);
    EXPECT_EQ(count("show interstitial"), 3);
}

TEST_F(AdvertPacing, ARewardedRequestWithNothingReadyIsLoggedAndDropped) {
    // Filling is turned off before the first check at 10 s, so the session never gets a rewarded
    // advert.
    world.ads().set_fill(false);
    world.run(12.0f);
    EXPECT_TRUE(world.engine.log().contains("Rewarded ad failed to load an ad with error : No fill."));
    session().Reward_co_show_khong = true;
    world.step();
    EXPECT_EQ(count("show reward"), 1);
    EXPECT_EQ(count("Rewarded ad is not ready yet."), 1);
    // The request is used up by the failed attempt; otherwise an advert loaded later would open
    // without the player asking.
    EXPECT_FALSE(session().Reward_co_show_khong);
    EXPECT_FALSE(session().finish_reward_viewed);
    EXPECT_EQ(world.ads().showing(), nullptr);
}

TEST_F(AdvertPacing, AWatchedRewardSetsTheFlagAndTheNextAdvertIsRequestedOnTheVeryNextFrame) {
    // The check at 10 s requests the advert and the one at 20 s finds it ready, so 20.5 s is just
    // enough.
    world.run(20.5f);
    ASSERT_TRUE(session().is_Reward_already);
    world.run(15.0f);  // the reload timer keeps growing while the advert is ready
    // Counted here so that the last expectation concerns only the load that follows the show.
    const long loads = count("Loading rewarded ad.");

    session().Reward_co_show_khong = true;
    world.step();
    EXPECT_EQ(count("Showing rewarded ad."), 1);
    EXPECT_FALSE(session().is_Reward_already);
    ASSERT_NE(world.ads().showing(), nullptr);
    world.ads().finish();
    // This single step must deliver the reward and the close, destroy the used advert and request
    // the next one.
    world.step();

    EXPECT_TRUE(session().finish_reward_viewed);
    EXPECT_TRUE(world.engine.log().contains("Rewarded ad granted a reward: 1 reward"));
    EXPECT_TRUE(world.engine.log().contains("Rewarded ad full screen content closed."));
    EXPECT_EQ(count("Destroying rewarded ad."), 1);
    // The timer has already grown past its ten seconds, so the new load does not wait for another
    // full interval.
    EXPECT_EQ(count("Loading rewarded ad."), loads + 1);
}

TEST_F(AdvertPacing, ClosingARewardedAdvertEarlyEarnsNothing) {
    world.run(20.5f);
    session().Reward_co_show_khong = true;
    world.step();
    ASSERT_NE(world.ads().showing(), nullptr);
    // Uses close where the previous test uses finish: the countdown is cut short, so the advert
    // goes away without granting its reward.
    world.ads().close();
    world.step();
    EXPECT_FALSE(session().finish_reward_viewed);
}

TEST_F(AdvertPacing, EventsOfAShownInterstitialAreLogged) {
    world.run(10.5f);
    session().show_inter_status = true;
    world.step();
    world.ads().finish();
    world.step();
    // Looks for each line anywhere in the log, so neither the order of the events nor their number
    // is checked here.
    for (const char* line :
         {"Interstitial ad full screen content opened.", "Interstitial ad recorded an impression.",
          "Interstitial ad full screen content closed."})
        EXPECT_TRUE(world.engine.log().contains(line)) << line;
    EXPECT_TRUE(world.engine.log().contains("Interstitial ad paid 1000 USD."));
}

}  // namespace
}  // namespace kb::session

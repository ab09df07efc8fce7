/*
 * Checks the simulated ad network on its own, with time supplied only through poll, so every delay
 * is exact and no test waits. The fixture turns each callback and advert event into a line of text
 * in one list, which lets a test compare both content and order. The usual path is load, poll past
 * the delay, show, then poll again to collect the events. Calls such as show, click and finish
 * only queue their effects, so a poll must come before the recorded events are examined.
 */
#include "platform/services/simulated_ad_network.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kb {
namespace {

/// Records every callback and event of the adverts it loads, in order.
class AdNetworkTest : public ::testing::Test {
  protected:
    AdNetworkTest() : network(settings()) {}

    // Static because the constructor calls it while the members are still being initialised.
    // Filling at a rate of 1 and waiting exactly one second keeps loads predictable.
    static AdNetworkSettings settings() {
        AdNetworkSettings s;
        s.load_delay_seconds = 1.0f;
        s.fill_rate = 1.0f;
        s.advert_seconds = 5.0f;
        return s;
    }

    // Only starts the load: the outcome is recorded by a later poll. On an error `advert` keeps
    // its former value, so a test that loads twice can still hold the earlier advert there.
    void load(AdKind kind, const std::string& unit = "unit") {
        auto done = [this](std::shared_ptr<Advert> advert, std::optional<AdError> error) {
            if (error)
                events.push_back("load error: " + error->message);
            if (advert) {
                events.push_back("loaded");
                // The handlers are attached as soon as the advert arrives, before a test can show
                // it, so no event goes unrecorded.
                watch(*advert);
                this->advert = advert;
            }
        };
        if (kind == AdKind::rewarded) {
            network.load_rewarded(unit, AdRequest{}, done);
        } else {
            network.load_interstitial(unit, AdRequest{}, done);
        }
    }

    void watch(Advert& a) {
        a.on_paid = [this](const AdValue& v) {
            events.push_back("paid " + std::to_string(v.value) + " " + v.currency_code);
        };
        a.on_impression_recorded = [this] { events.push_back("impression"); };
        a.on_clicked = [this] { events.push_back("clicked"); };
        a.on_full_screen_opened = [this] { events.push_back("opened"); };
        a.on_full_screen_closed = [this] { events.push_back("closed"); };
        a.on_full_screen_failed = [this](const AdError& e) { events.push_back("failed: " + e.message); };
    }

    void show_rewarded() {
        advert->show([this](const AdReward& r) {
            // The cast drops any decimals, so an amount of 1 is recorded as "reward 1 reward".
            events.push_back("reward " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
        });
    }

    /// Loads one advert of `kind` and waits out the load delay.
    void load_ready(AdKind kind) {
        load(kind);
        network.poll(1.0f);
        ASSERT_TRUE(advert && advert->can_show());
        events.clear();
    }

    // Hands over the events and empties the list, so each expectation sees only what happened
    // since the previous take.
    std::vector<std::string> take() { return std::exchange(events, {}); }

    SimulatedAdNetwork network;
    std::shared_ptr<Advert> advert;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(AdNetworkTest, InitialiseCompletesOnTheNextPollNotInsideTheCall) {
    bool done = false;
    network.initialize([&] { done = true; });
    EXPECT_FALSE(done);
    // A poll of zero seconds is enough, because completion waits for the next poll and not for
    // time to pass.
    network.poll(0.0f);
    EXPECT_TRUE(done);
    EXPECT_TRUE(network.initialized());
}

TEST_F(AdNetworkTest, ALoadCompletesWhenItsDelayHasPassed) {
    load(AdKind::rewarded);
    // Two halves add up to exactly 1.0 in floating point, so the second poll reaches the delay
    // without a rounding error.
    network.poll(0.5f);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(network.loads_pending(), 1u);
    network.poll(0.5f);
    EXPECT_EQ(take(), Events{"loaded"});
    ASSERT_TRUE(advert);
    EXPECT_EQ(advert->kind(), AdKind::rewarded);
    EXPECT_TRUE(advert->can_show());
    ASSERT_TRUE(advert->response_info());
    EXPECT_NE(advert->response_info()->text.find("unit"), std::string::npos);
}

TEST_F(AdNetworkTest, NoFillAndABadUnitIdAreLoadErrors) {
    network.set_fill(false);
    load(AdKind::interstitial);
    network.poll(1.0f);
    EXPECT_EQ(take(), Events{"load error: No fill."});
    // Filling is restored first, so the empty unit id is the sole reason for the second failure.
    network.set_fill(true);
    load(AdKind::interstitial, "");
    network.poll(1.0f);
    EXPECT_EQ(take(), Events{"load error: Invalid ad unit id."});
    EXPECT_FALSE(advert);
}

TEST_F(AdNetworkTest, AFillRateFillsSomeLoadsAndNotOthers) {
    AdNetworkSettings s = settings();
    s.fill_rate = 0.5f;
    // With no delay each load completes in the poll of its own iteration, so the counts add up to
    // 200 when the loop ends.
    s.load_delay_seconds = 0.0f;
    SimulatedAdNetwork rated(s, 7);
    int filled = 0, unfilled = 0;
    for (int i = 0; i < 200; ++i) {
        rated.load_rewarded("unit", AdRequest{}, [&](std::shared_ptr<Advert> a, std::optional<AdError>) {
            ++(a ? filled : unfilled);
        });
        rated.poll(0.0f);
    }
    EXPECT_EQ(filled + unfilled, 200);
    // About 100 loads of each kind are expected; 50 is a wide margin that still catches a rate
    // treated as all or nothing.
    EXPECT_GT(filled, 50);
    EXPECT_GT(unfilled, 50);
}

TEST_F(AdNetworkTest, ARewardedAdvertWatchedToTheEndPaysItsRewardThenCloses) {
    load_ready(AdKind::rewarded);
    show_rewarded();
    EXPECT_TRUE(take().empty()) << "events wait for the poll";
    EXPECT_EQ(network.showing(), advert.get());
    EXPECT_FALSE(advert->can_show());
    // Delivers the opening events without using up the countdown, so the 4 seconds polled next
    // leave exactly 1 of 5.
    network.poll(0.0f);
    EXPECT_EQ(take(), (Events{"opened", "impression", "paid 1000 USD"}));
    network.poll(4.0f);
    EXPECT_FLOAT_EQ(network.seconds_left(), 1.0f);
    EXPECT_TRUE(take().empty());
    network.poll(1.0f);
    EXPECT_EQ(take(), (Events{"reward 1 reward", "closed"}));
    EXPECT_EQ(network.showing(), nullptr);
    EXPECT_FALSE(advert->can_show());
}

TEST_F(AdNetworkTest, ClosingARewardedAdvertEarlyPaysNoReward) {
    load_ready(AdKind::rewarded);
    show_rewarded();
    network.poll(4.9f);
    take();
    network.close();
    // Together with the 4.9 s before it, this poll passes the five-second mark, yet the early
    // close must still win over the reward.
    network.poll(1.0f);
    EXPECT_EQ(take(), Events{"closed"});
    EXPECT_EQ(network.showing(), nullptr);
}

TEST_F(AdNetworkTest, FinishEndsTheCountdownAtOnceAndPays) {
    load_ready(AdKind::rewarded);
    show_rewarded();
    network.poll(0.0f);
    take();
    network.finish();
    network.poll(0.0f);
    EXPECT_EQ(take(), (Events{"reward 1 reward", "closed"}));
}

TEST_F(AdNetworkTest, AnInterstitialNeverPaysAReward) {
    load_ready(AdKind::interstitial);
    // A reward callback is passed on purpose: without one, the missing reward line would prove
    // nothing.
    show_rewarded();
    network.click();
    // One long poll delivers the whole life of the advert, and the click queued before it must
    // come after the opening events.
    network.poll(5.0f);
    EXPECT_EQ(take(), (Events{"opened", "impression", "paid 1000 USD", "clicked", "closed"}));
}

TEST_F(AdNetworkTest, ShowingTwiceOrWhileAnotherIsInFrontFailsToOpen) {
    load_ready(AdKind::interstitial);
    // The next load overwrites `advert`, so the first one needs its own pointer.
    std::shared_ptr<Advert> first = advert;
    load(AdKind::rewarded);
    network.poll(1.0f);
    std::shared_ptr<Advert> second = advert;
    take();
    first->show();
    second->show();
    network.poll(0.0f);
    Events got = take();
    EXPECT_EQ(got,
              (Events{"opened", "impression", "paid 1000 USD", "failed: Another ad is already showing."}));
    EXPECT_TRUE(second->can_show()) << "a refused show leaves the advert loaded";
    // Takes the first advert out of front, so its second show fails for having been shown and not
    // because the screen is taken.
    network.finish();
    network.poll(0.0f);
    take();
    first->show();
    network.poll(0.0f);
    EXPECT_EQ(take(), Events{"failed: The ad has already been shown."});
}

TEST_F(AdNetworkTest, DestroyingTheAdvertInFrontTakesItAwaySilently) {
    load_ready(AdKind::rewarded);
    show_rewarded();
    advert->destroy();
    // No poll has run since the show, so the empty list also proves that the queued opening events
    // are dropped, not just the reward and the close.
    network.poll(10.0f);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(network.showing(), nullptr);
    EXPECT_FALSE(advert->response_info());
}

TEST_F(AdNetworkTest, AnAdvertOutlivingTheNetworkCannotBeShown) {
    std::shared_ptr<Advert> kept;
    {
        SimulatedAdNetwork short_lived(settings());
        short_lived.load_rewarded("unit", AdRequest{},
                                  [&](std::shared_ptr<Advert> a, std::optional<AdError>) { kept = a; });
        short_lived.poll(1.0f);
        ASSERT_TRUE(kept && kept->can_show());
    }
    EXPECT_FALSE(kept->can_show());
    // These calls have no expectation of their own: the check is that they return although the
    // network is gone.
    kept->show();
    kept->destroy();
}

}  // namespace
}  // namespace kb

// Held reads between the game's exchange and the real kabloom-server, with each store: a device with
// nothing to say sends a few requests a second, and a reply swallowed on an open connection costs a retry
// after the battle time-out, losing and repeating nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "battle/exchange/battle_channel.h"
#include "battle/exchange/battle_link.h"
#include "battle/exchange/battle_messages.h"
#include "battle/exchange/battle_requests.h"
#include "battle/exchange/bomb_items.h"
#include "battle/exchange/event_queues.h"
#include "battle/exchange/state_writes.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/numeric.h"
#include "support/frame_driver.h"
#include "support/loopback_proxy.h"
#include "support/redis_process.h"
#include "support/server_process.h"
#include "support/temp_dir.h"
#include "support/test_world.h"

namespace kb::battle {
namespace {

class Device : public test::FrameDriver<Device> {
  public:
    BattleChannel join, state, write, read_state, read;
    StateWrites state_writes;
    Player1EventQueue events_1;
};

class HeldServerTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::vector<std::string> args = {"--quiet"};
        if (GetParam() == "redis") {
            if (!test::RedisProcess::available())
                GTEST_SKIP() << test::RedisProcess::missing_reason();
            redis = std::make_unique<test::RedisProcess>();
            args.insert(args.end(), {"--redis", redis->address()});
        }
        server = std::make_unique<test::ServerProcess>(root.path(), args);
        proxy = std::make_unique<test::LoopbackProxy>(server->port());
        // The client's own time-out is far beyond the loops' bounds: only the battle time-out ends a wait
        // for a swallowed reply in time.
        world = std::make_unique<test::TestWorld>(1, [this](ServiceBundleConfig& c) {
            c.services.battle_server = proxy->base_url() + "bomber_file/";
            c.http.total_timeout_ms = 120000;
        });
        device = &world->engine.create_object("device").add<Device>();
    }

    /// Steps frames until `done` holds, with `pause` of real time per frame; false when `frames` pass first.
    bool run_until(const std::function<bool()>& done, int frames,
                   std::chrono::microseconds pause = std::chrono::microseconds(500)) {
        for (int i = 0; i < frames; ++i) {
            if (done())
                return true;
            world->step();
            std::this_thread::sleep_for(pause);
        }
        return done();
    }

    std::string join() {
        std::string prefix;
        device->each_frame = [&](Device& d) {
            if (prefix.empty() && d.join.ready(world->engine))
                d.join.start(d, requests::r2_join(1), [&](const HttpResult& r) {
                    if (auto reply = parse_join_reply(r.text); r.ok && reply)
                        prefix = reply->prefix;
                });
        };
        EXPECT_TRUE(run_until([&] { return !prefix.empty(); }, 6000));
        device->each_frame = {};
        BattleLink::of(world->engine).use_prefix(prefix);
        return prefix;
    }

    /// Reads player 1's events once, so that the server numbers its replies: true when the short battle
    /// time-outs apply from then on.
    bool number_replies(const std::string& prefix) {
        int reads = 0;
        device->each_frame = [&](Device& d) {
            if (d.read.ready(world->engine))
                d.read.start(d, requests::r18_read_player1_events(prefix),
                             [&](const HttpResult&) { ++reads; });
        };
        const bool read = run_until([&] { return reads >= 1; }, 6000);
        device->each_frame = {};
        return read &&
               BattleLink::of(world->engine).timeout_ms(requests::r18_read_player1_events(prefix)) > 0;
    }

    test::TempDir root;
    std::unique_ptr<test::RedisProcess> redis;
    std::unique_ptr<test::ServerProcess> server;
    std::unique_ptr<test::LoopbackProxy> proxy;
    std::unique_ptr<test::TestWorld> world;
    Device* device = nullptr;
};

TEST_P(HeldServerTest, ADeviceWithNothingChangingSendsAFewRequestsASecond) {
    const std::string prefix = join();
    ASSERT_FALSE(prefix.empty());
    // Player 2 standing still: its unchanged state, and player 1's state and events read as they come.
    const std::string message = "#pl2+1+1+no+3";
    int state_replies = 0, read_replies = 0;
    device->each_frame = [&](Device& d) {
        Engine& e = world->engine;
        const double now = e.time().time;
        if (d.state.ready(e) && d.state_writes.due(message, now) &&
            d.state.start(d, requests::r15_player2_state(prefix, message), [&](const HttpResult& r) {
                d.state_writes.ended(r.ok);
                ++state_replies;
            }))
            d.state_writes.started(message, now);
        if (d.read_state.ready(e))
            d.read_state.start(d, requests::r17_read_player1_state(prefix),
                               [&](const HttpResult&) { ++read_replies; });
        if (d.read.ready(e))
            d.read.start(d, requests::r18_read_player1_events(prefix),
                         [&](const HttpResult&) { ++read_replies; });
    };
    // Until the server has announced its holds and numbered a reply.
    ASSERT_TRUE(run_until([&] { return read_replies >= 4; }, 6000));
    ASSERT_GT(BattleLink::of(world->engine).hold_ms(), 0);

    // 300 frames of 1/60 s, each given its time on the wall so that held reads run their course.
    constexpr int kFrames = 300;
    const int before = proxy->forwarded();
    const int replies_before = read_replies;
    run_until([] { return false; }, kFrames, std::chrono::microseconds(16667));
    const int sent = proxy->forwarded() - before;
    RecordProperty("requests_in_300_frames", sent);
    EXPECT_LE(sent, 10 * kFrames / 60) << "at most ten requests a second";
    EXPECT_GE(state_replies, 1 + kFrames / 60 / 2) << "the state still goes out about once a second";
    EXPECT_GT(read_replies, replies_before) << "the reads go on";
    EXPECT_EQ(proxy->swallowed() + proxy->dropped(), 0);
}

TEST_P(HeldServerTest, SwallowedRepliesCostARetryAndLoseOrRepeatNothing) {
    const std::string prefix = join();
    ASSERT_FALSE(prefix.empty());
    constexpr int kEvents = 30;
    int added = 0;
    std::string received;
    auto read_events = [&](Device& d) {
        if (d.read.ready(world->engine))
            d.read.start(d, requests::r18_read_player1_events(prefix), [&](const HttpResult& r) {
                if (reply_counts(18, r))
                    received += r.text;
            });
    };
    ASSERT_TRUE(number_replies(prefix));

    // Three replies swallowed, of the event writes and the event reads alike.
    auto seen = std::make_shared<int>(0);
    proxy->swallow_replies(3, [seen](const test::RawHttpMessage& r) {
        return r.body.find("pl_1_ani") != std::string::npos && ++*seen % 2 == 0;
    });
    device->each_frame = [&](Device& d) {
        if (added < kEvents && world->engine.time().frame_count % 3 == 0)
            d.events_1.add_bomb("+enable-" + std::to_string(added++) + "-1");
        d.write.send_events(d, d.events_1, prefix);
        read_events(d);
    };
    auto items = [&] { return test::bomb_items(received); };
    ASSERT_TRUE(run_until(
        [&] {
            return added == kEvents && !device->events_1.wants_send() && !device->events_1.held().batch() &&
                   items().size() >= kEvents;
        },
        3000, std::chrono::milliseconds(10)))
        << items().size() << " of " << kEvents << " events arrived";
    world->step(30);
    std::vector<std::string> expected;
    for (int i = 0; i < kEvents; ++i)
        expected.push_back("enable-" + std::to_string(i) + "-1");
    EXPECT_EQ(items(), expected) << "every event once, in order";
    EXPECT_EQ(proxy->swallowed(), 3);
}

TEST_P(HeldServerTest, StateReadsGoOnPastSwallowedRepliesInARowAndEndOnTheLatestState) {
    const std::string prefix = join();
    ASSERT_FALSE(prefix.empty());
    ASSERT_TRUE(number_replies(prefix));

    // The next two replies of the held GETs of the state are swallowed, one after the other: the second
    // retry waits with a doubled margin, and the reads must still go on to the last state written.
    proxy->swallow_replies(2, [](const test::RawHttpMessage& r) {
        return r.start_line.rfind("GET ", 0) == 0 && r.start_line.find("pl_1_pos") != std::string::npos;
    });
    constexpr int kStates = 6;
    int written = 0;
    std::string last_read;
    device->each_frame = [&](Device& d) {
        Engine& e = world->engine;
        if (written < kStates && e.time().frame_count % 20 == 0 && d.state.ready(e)) {
            const std::string message = "#pl1+" + std::to_string(written + 2) + "+1+no+3";
            d.state.start(d, requests::r11_player1_state(prefix, message), [&](const HttpResult& r) {
                if (r.ok)
                    ++written;
            });
        }
        if (d.read_state.ready(e))
            d.read_state.start(d, requests::r17_read_player1_state(prefix), [&](const HttpResult& r) {
                if (r.ok)
                    last_read = r.text;
            });
    };
    const std::string last = "#pl1+" + std::to_string(kStates + 1) + "+1+no+3";
    EXPECT_TRUE(run_until([&] { return written == kStates && last_read == last; }, 3000,
                          std::chrono::milliseconds(10)))
        << written << " states written, last read \"" << last_read << "\"";
    EXPECT_EQ(proxy->swallowed(), 2);
}

INSTANTIATE_TEST_SUITE_P(Stores, HeldServerTest, ::testing::Values("memory", "redis"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace kb::battle

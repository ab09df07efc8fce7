// The battle client against the real kabloom-server, through a proxy that loses replies on the way:
// with acknowledged reads and numbered appends nothing is lost or doubled.
#include <gtest/gtest.h>

#include <chrono>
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
#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/numeric.h"
#include "support/frame_driver.h"
#include "support/loopback_proxy.h"
#include "support/server_process.h"
#include "support/temp_dir.h"
#include "support/test_world.h"

namespace kb::battle {
namespace {

// Each channel carries its own request, so a write waiting for its reply does not keep a read from
// starting. The tests put their per-frame work in each_frame.
class Device : public test::FrameDriver<Device> {
  public:
    BattleChannel join, write, read;
    Player1EventQueue events_1;
    Player2EventQueue events_2;
};

class ServerExchangeTest : public ::testing::Test {
  protected:
    // The world is pointed at the proxy instead of the server, so every battle request can have
    // its reply dropped or held up.
    ServerExchangeTest()
        : server(root.path(), {"--quiet"}),
          proxy(server.port()),
          world(1,
                [this](ServiceBundleConfig& c) {
                    c.services.battle_server = proxy.base_url() + "bomber_file/";
                    c.http.total_timeout_ms = 3000;
                }),
          device(world.engine.create_object("device").add<Device>()) {}

    // Tests the condition before each frame and once more after the last, so a result produced by
    // the final step still counts. The short sleep gives the server and proxy real time to answer;
    // 6000 frames therefore last at least 1.8 seconds.
    bool run_until(const std::function<bool()>& done, int frames = 6000) {
        for (int i = 0; i < frames; ++i) {
            if (done())
                return true;
            world.step();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return done();
    }

    /// Joins battle 1 and returns the prefix the server handed out.
    std::string join() {
        std::string prefix;
        device.each_frame = [&](Device& d) {
            // Stops asking once a prefix has arrived, and starts a new join only when the previous
            // one has left the channel free.
            if (prefix.empty() && d.join.ready(world.engine))
                d.join.start(d, requests::r2_join(1), [&](const HttpResult& r) {
                    if (auto reply = parse_join_reply(r.text); r.ok && reply)
                        prefix = reply->prefix;
                });
        };
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed join still
        // returns, with an empty prefix.
        EXPECT_TRUE(run_until([&] { return !prefix.empty(); }));
        // The callback refers to the local prefix, so it has to be removed before this function
        // returns.
        device.each_frame = {};
        BattleLink::of(world.engine).use_prefix(prefix);
        return prefix;
    }

    /// Drops one reply in every `every` requests whose first line or body holds `what`.
    void drop_every(int every, std::string what) {
        // Shared ownership keeps the count alive after this function returns and common to all
        // copies of the callback.
        auto seen = std::make_shared<int>(0);
        proxy.drop_replies(1 << 20, [seen, every, what](const test::RawHttpMessage& r) {
            if (r.start_line.find(what) == std::string::npos && r.body.find(what) == std::string::npos)
                return false;
            // Only matching requests advance the count. With every = 3, the replies to the third,
            // sixth and ninth matches are lost.
            return ++*seen % every == 0;
        });
    }

    // Declaration order is construction order and matters here: the server needs the folder, the
    // proxy needs the server's port, the world needs the proxy's address and the device lives in
    // the world's engine. Destruction runs the other way.
    test::TempDir root;
    test::ServerProcess server;
    test::LoopbackProxy proxy;
    test::TestWorld world;
    Device& device;
};

TEST_F(ServerExchangeTest, RepliesLostOnAppendsAndReadsLoseAndDoubleNothing) {
    const std::string prefix = join();
    // The filter text also occurs in the folder name "bomber_file/", so requests are matched by
    // their address whichever script they call.
    ASSERT_FALSE(prefix.empty());
    // Lose one reply in three, of the event writes and of the event reads alike.
    drop_every(3, "bomber_");
    constexpr int kEvents = 60;
    int added = 0;
    std::string received;
    device.each_frame = [&](Device& d) {
        // A new event every other frame; each write takes what is pending.
        if (added < kEvents && world.engine.time().frame_count % 2 == 0)
            d.events_1.add_bomb("+enable-" + std::to_string(added++) + "-1");
        // Called every frame without a ready check, unlike the read below, so events can pile up
        // in the queue while an earlier write is still under way.
        d.write.send_events(d, d.events_1, prefix);
        if (d.read.ready(world.engine))
            d.read.start(d, requests::r18_read_player1_events(prefix), [&](const HttpResult& r) {
                if (reply_counts(18, r))
                    received += r.text;
            });
    };
    auto items = [&] { return test::bomb_items(received); };
    // Waits until all events are added, none is pending, no batch is still held and enough have
    // arrived. Using >= lets a doubled event end the wait and fail in the comparison below, where
    // the difference is visible.
    ASSERT_TRUE(run_until([&] {
        return added == kEvents && !device.events_1.wants_send() && !device.events_1.held().batch() &&
               items().size() >= kEvents;
    })) << items().size()
        << " of " << kEvents << " events arrived";
    // Extra frames give a late duplicate the chance to show up before the comparison.
    world.step(30);
    std::vector<std::string> expected;
    for (int i = 0; i < kEvents; ++i)
        expected.push_back("enable-" + std::to_string(i) + "-1");
    EXPECT_EQ(items(), expected) << "every event once, in order";
    // Without this check the test could pass on a run where hardly any reply was lost.
    EXPECT_GT(proxy.dropped(), 10) << "replies were lost on the way";
}

TEST_F(ServerExchangeTest, Player2EventsSurviveLostRepliesToo) {
    const std::string prefix = join();
    ASSERT_FALSE(prefix.empty());
    // Both scripts receive this name in the form body, so appends and reads share one count, and
    // every second reply among them is lost.
    drop_every(2, "_pl_2_bom");
    constexpr int kEvents = 30;
    int added = 0;
    std::string received;
    device.each_frame = [&](Device& d) {
        // The running number becomes x, which lets the final loop check order as well as
        // completeness.
        if (added < kEvents && world.engine.time().frame_count % 3 == 0)
            d.events_2.add(player2_bomb_item(added++, 2));
        d.write.send_events(d, d.events_2, prefix);
        if (d.read.ready(world.engine))
            d.read.start(d, requests::r14_read_player2_events(prefix), [&](const HttpResult& r) {
                if (reply_counts(14, r))
                    received += r.text;
            });
    };
    ASSERT_TRUE(run_until([&] {
        return added == kEvents && !device.events_2.wants_send() && !device.events_2.held().batch() &&
               parse_player2_events(received).size() >= kEvents;
    }));
    world.step(30);
    std::vector<Player2Event> events = parse_player2_events(received);
    // Must stop the test on a mismatch, since the loop below indexes kEvents entries.
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kEvents));
    for (int i = 0; i < kEvents; ++i) {
        EXPECT_EQ(events[static_cast<std::size_t>(i)].x, i);
        EXPECT_EQ(events[static_cast<std::size_t>(i)].y, 2);
    }
    EXPECT_GT(proxy.dropped(), 5);
}

TEST_F(ServerExchangeTest, APausedServerHoldsTheChannelWithoutBlockingFrames) {
    const std::string prefix = join();
    int replies = 0;
    // Counts every completed request, whatever its result, because only the flow of replies
    // matters here.
    device.each_frame = [&](Device& d) {
        if (d.read.ready(world.engine))
            d.read.start(d, requests::r17_read_player1_state(prefix), [&](const HttpResult&) { ++replies; });
    };
    ASSERT_TRUE(run_until([&] { return replies >= 3; }, 20000));
    proxy.pause();
    int before = replies;
    std::int64_t frame = world.engine.time().frame_count;
    world.step(5);
    // Far shorter than the 3000 ms request timeout, so the held request is still waiting when busy
    // is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    world.step(5);
    EXPECT_EQ(world.engine.time().frame_count, frame + 10) << "frames go on";
    // One reply may already have been past the proxy when it paused.
    EXPECT_LE(replies, before + 1);
    EXPECT_TRUE(device.read.busy()) << "one request waits; no second one is sent";
    proxy.resume();
    // Three more replies exceed the one that could have been in flight, so new requests must have
    // gone out after the pause.
    ASSERT_TRUE(run_until([&] { return replies >= before + 3; }, 20000));
}

}  // namespace
}  // namespace kb::battle

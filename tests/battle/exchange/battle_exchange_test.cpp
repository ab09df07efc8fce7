// The battle exchange as one device drives it: channels stepped by the frame loop against a battle server
// on the loopback, with the headers of our acknowledged reads and numbered appends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "battle/exchange/battle_channel.h"
#include "battle/exchange/battle_link.h"
#include "battle/exchange/battle_requests.h"
#include "battle/exchange/device_identity.h"
#include "battle/exchange/event_queues.h"
#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "session/stored_keys.h"
#include "support/fake_battle_server.h"
#include "support/frame_driver.h"
#include "support/test_world.h"

namespace kb::battle {
namespace {

using test::FakeReply;
using test::FakeRequest;

/// Runs a test's per-frame work as an object of the scene would.
class Driver : public test::FrameDriver<Driver> {
  public:
    // Two channels, so that a test can try to start an idle one from the reply handler of the
    // other.
    BattleChannel a;
    BattleChannel b;
    Player1EventQueue events_1;
    Player2EventQueue events_2;
};

class BattleExchangeTest : public ::testing::Test {
  protected:
    BattleExchangeTest()
        : world(1, [this](ServiceBundleConfig& c) { c.services.battle_server = server.base_url(); }),
          driver(world.engine.create_object("driver").add<Driver>()) {}

    /// Steps frames until `done` holds, with a little real time per frame for the loopback; false when
    /// 4000 frames pass first.
    bool run_until(const std::function<bool()>& done) {
        // At 500 microseconds or more per frame, 4000 frames give the loopback at least two
        // seconds. The condition is tested before the step, so one that already holds costs no
        // frame.
        for (int i = 0; i < 4000; ++i) {
            if (done())
                return true;
            world.step();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // The last step may have been the one that met the condition, so it is asked once more.
        return done();
    }
    // The tests compare frame numbers and not times, so their checks on order do not depend on the
    // speed of the machine.
    std::int64_t frame() const { return world.engine.time().frame_count; }

    // The order of these three members matters, because members are constructed as declared: the
    // world's configuration asks the server for its address, and the driver is an object inside
    // the world's engine.
    test::FakeBattleServer server;
    test::TestWorld world;
    Driver& driver;
};

TEST_F(BattleExchangeTest, BackToBackChannelAsksOncePerFrameAndNeverInTheFrameItsReplyCame) {
    server.set_file("p1pl_1_pos.txt", "#pl1+1+1+no+3#ene");
    // One entry for each accepted start and one for each reply, so ends[i - 1] is the frame that
    // answered the request before starts[i].
    std::vector<std::int64_t> starts, ends;
    driver.each_frame = [&](Driver& d) {
        if (d.a.ready(world.engine)) {
            // A second start in the same frame is refused.
            ASSERT_TRUE(d.a.start(d, requests::r17_read_player1_state("p1"), [&](const HttpResult& r) {
                EXPECT_TRUE(r.ok);
                ends.push_back(frame());
            }));
            EXPECT_FALSE(d.a.start(d, requests::r17_read_player1_state("p1")));
            starts.push_back(frame());
        }
    };
    ASSERT_TRUE(run_until([&] { return ends.size() >= 5; }));
    ASSERT_GE(starts.size(), 5u);
    // Together the two checks fix the distance at exactly one frame: a reply in frame 12 means the
    // next start in frame 13.
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GT(starts[i], ends[i - 1]) << "the next request waits for the frame after the reply";
        EXPECT_LE(starts[i], ends[i - 1] + 1) << "and then goes at once";
    }
    // The wait stops right after the fifth reply, before a sixth request may start, so the counts
    // can be compared exactly. A refused second start that still reached the server would make
    // them differ.
    EXPECT_EQ(server.requests_for("p1pl_1_pos.txt").size(), starts.size());
}

TEST_F(BattleExchangeTest, NoRequestStartsFromAReplyHandler) {
    bool tried = false;
    // Begins as true, so the test fails unless the handler really ran and was refused.
    bool started_inside = true;
    driver.each_frame = [&](Driver& d) {
        if (!tried && d.a.ready(world.engine)) {
            tried = true;
            d.a.start(d, requests::r13_read_player2_state("p1"), [&](const HttpResult&) {
                // Channel b is idle, so the refusal can only come from being inside a handler, not
                // from a channel that is busy.
                started_inside = driver.b.start(driver, requests::r17_read_player1_state("p1"));
            });
        }
    };
    // Channel a is also idle before its first request, so without tried the wait would end before
    // anything was sent.
    ASSERT_TRUE(run_until([&] { return tried && !driver.a.busy(); }));
    EXPECT_FALSE(started_inside);
    EXPECT_FALSE(driver.b.busy());
    EXPECT_TRUE(world.engine.log().contains(
        "BattleChannel: R17 asked for from a reply handler; it waits for the next frame"));
}

TEST_F(BattleExchangeTest, EveryRequestNamesTheDeviceAndReadsAcknowledgeTheLastWholeReply) {
    // The server numbers its replies 5, then fails one, then answers one without a number, then 6.
    int reads = 0;
    server.answer_with([&](const FakeRequest& r) -> std::optional<FakeReply> {
        // Returning nullopt leaves the request to the fake server's ordinary handling.
        if (r.path != "bomber_read_then_empty.php")
            return std::nullopt;
        ++reads;
        if (reads == 1)
            return FakeReply{200, "#bom", {{"X-Kabloom-Seq", "5"}}};
        if (reads == 2)
            return FakeReply{500, "busy", {{"X-Kabloom-Seq", "99"}}};
        if (reads == 3)
            return FakeReply{200, "", {}};
        return FakeReply{200, "", {{"X-Kabloom-Seq", "6"}}};
    });
    int ended = 0;
    driver.each_frame = [&](Driver& d) {
        // Starting stops at five replies and a channel has one request out at a time, so the
        // server sees exactly five.
        if (ended < 5 && d.a.ready(world.engine))
            d.a.start(d, requests::r18_read_player1_events("p1"), [&](const HttpResult&) { ++ended; });
    };
    ASSERT_TRUE(run_until([&] { return ended == 5; }));
    std::vector<FakeRequest> seen = server.requests_for("bomber_read_then_empty.php");
    ASSERT_EQ(seen.size(), 5u);
    std::vector<std::string> acks;
    for (const FakeRequest& r : seen) {
        acks.push_back(r.header("X-Kabloom-Ack"));
        EXPECT_TRUE(is_device_id(r.header("X-Kabloom-Device"))) << r.header("X-Kabloom-Device");
        EXPECT_EQ(r.header("X-Kabloom-Device"), seen[0].header("X-Kabloom-Device"));
        // Batch numbers belong to appends, so a read carries none.
        EXPECT_EQ(r.header("X-Kabloom-Batch"), "");
    }
    // The first request has nothing to acknowledge and sends 0. Reply one brings 5; the failed
    // reply's 99 is ignored and the unnumbered reply changes nothing, so requests two, three and
    // four all send 5. Reply four brings 6, which the fifth request sends.
    EXPECT_EQ(acks, (std::vector<std::string>{"0", "5", "5", "5", "6"}));
    // The number is kept under the name of the battle file that was read, not under the script
    // that all these reads go through.
    EXPECT_EQ(BattleLink::of(world.engine).ack("p1pl_1_ani.txt"), 6u);
}

TEST_F(BattleExchangeTest, AReplyPastTheFileCapIsAcknowledgedButNeverHandedOn) {
    // A hostile peer's flood one byte past the cap, then a reply of real size.
    int reads = 0;
    server.answer_with([&](const FakeRequest& r) -> std::optional<FakeReply> {
        if (r.path != "bomber_read_then_empty.php")
            return std::nullopt;
        ++reads;
        // Two replies are too large, so the count of log lines at the end can tell logging once
        // from logging each time.
        if (reads <= 2)
            return FakeReply{200, std::string(BattleLink::kMaxReplyBytes + 1, '+'), {{"X-Kabloom-Seq", "7"}}};
        return FakeReply{200, std::string(BattleLink::kMaxReplyBytes, '+'), {{"X-Kabloom-Seq", "8"}}};
    });
    std::vector<HttpResult> results;
    driver.each_frame = [&](Driver& d) {
        if (results.size() < 3 && d.a.ready(world.engine))
            d.a.start(d, requests::r18_read_player1_events("p1"),
                      [&](const HttpResult& r) { results.push_back(r); });
    };
    ASSERT_TRUE(run_until([&] { return results.size() == 3; }));
    for (int i : {0, 1}) {
        EXPECT_FALSE(results[i].ok) << i;
        EXPECT_TRUE(results[i].text.empty()) << i;
    }
    EXPECT_TRUE(results[2].ok);
    EXPECT_EQ(results[2].text.size(), BattleLink::kMaxReplyBytes) << "a reply at the cap is used";
    std::vector<FakeRequest> seen = server.requests_for("bomber_read_then_empty.php");
    ASSERT_EQ(seen.size(), 3u);
    // The number of an oversized reply is taken although its text is thrown away and its result is
    // a failure. A reply with an error status is treated the other way: its number is ignored.
    EXPECT_EQ(seen[1].header("X-Kabloom-Ack"), "7") << "the dropped reply is not asked for again";
    const auto& lines = world.engine.log().all();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("dropped, past 1048576") != l.npos; }),
              1)
        << "logged once";
}

TEST_F(BattleExchangeTest, NumbersRestartWithEmptyingWritingOverAndANewPrefix) {
    server.answer_with([&](const FakeRequest& r) -> std::optional<FakeReply> {
        // Gives each read the same number, so the three files below all reach 3 and a later 0 can
        // only come from a restart.
        if (r.path == "bomber_read_then_empty.php")
            return FakeReply{200, "", {{"X-Kabloom-Seq", "3"}}};
        return std::nullopt;
    });
    BattleLink& link = BattleLink::of(world.engine);
    link.use_prefix("p1");
    // Each request touches another file: R14 p1_pl_2_bom.txt, R10 p1_check_ready_2.txt and R18
    // p1pl_1_ani.txt.
    std::vector<BattleRequest> script = {requests::r14_read_player2_events("p1"),
                                         requests::r10_clear_ready("p1"),
                                         requests::r18_read_player1_events("p1")};
    std::size_t next = 0;
    bool out = false;
    // The list and the index are captured by reference, so putting in a new list and setting the
    // index back to 0 makes this same function send the second list.
    driver.each_frame = [&](Driver& d) {
        if (!out && next < script.size() && d.a.ready(world.engine)) {
            // This relies on the handler running after start has returned. If it ran inside the
            // call, its false would be overwritten by the true from start and nothing more would
            // be sent.
            out = d.a.start(d, script[next], [&](const HttpResult&) {
                out = false;
                ++next;
            });
        }
    };
    ASSERT_TRUE(run_until([&] { return next == script.size(); }));
    EXPECT_EQ(link.ack("p1_pl_2_bom.txt"), 3u);
    EXPECT_EQ(link.ack("p1_check_ready_2.txt"), 3u);
    EXPECT_EQ(link.ack("p1pl_1_ani.txt"), 3u);
    // next_batch uses up the number it returns, so these two calls take batch 1 of each file, and
    // a 1 further down shows a restart.
    EXPECT_EQ(link.next_batch("p1pl_1_ani.txt"), 1u);
    EXPECT_EQ(link.next_batch("p1_pl_2_bom.txt"), 1u);

    // R7 empties four files and restarts their numbers; R5 writes the readiness flag over.
    script = {requests::r7_empty_play_files("p1"), requests::r5_ready("p1")};
    next = 0;
    ASSERT_TRUE(run_until([&] { return next == script.size(); }));
    EXPECT_EQ(link.ack("p1_pl_2_bom.txt"), 0u);
    EXPECT_EQ(link.ack("p1pl_1_ani.txt"), 0u);
    EXPECT_EQ(link.ack("p1_check_ready_2.txt"), 0u);
    EXPECT_EQ(link.next_batch("p1pl_1_ani.txt"), 1u) << "batches start again";

    // The same prefix again changes nothing; a new one restarts everything.
    link.next_batch("p1_pl_2_bom.txt");
    link.use_prefix("p1");
    // The call whose result is dropped above took batch 1, so 2 shows that repeating the prefix
    // kept the counter. After p2 the same file name starts at 1 again, although the name still
    // begins with p1.
    EXPECT_EQ(link.next_batch("p1_pl_2_bom.txt"), 2u);
    link.use_prefix("p2");
    EXPECT_EQ(link.next_batch("p1_pl_2_bom.txt"), 1u);
}

/// An append script that fails the first `failures` writes, keeping only those that succeed.
void fail_first_appends(test::FakeBattleServer& server, int failures) {
    // The count must outlive this function and be changed from a lambda whose captures are const,
    // so it sits behind a shared pointer.
    auto count = std::make_shared<int>(0);
    server.answer_with([count, failures](const FakeRequest& r) -> std::optional<FakeReply> {
        // The path is tested first, so other requests do not use up failures. With failures at 2,
        // the counts 0 and 1 are answered with 500 and the third append is left to the server,
        // which stores it.
        if (r.path == "bomber_keep_then_insert.php" && (*count)++ < failures)
            return FakeReply{500, "down", {}};
        return std::nullopt;
    });
}

TEST_F(BattleExchangeTest, FailedPlayer1EventsGoOutAgainAtOnceAndInOrder) {
    fail_first_appends(server, 2);
    bool first_out = false;
    driver.each_frame = [&](Driver& d) {
        if (!first_out) {
            d.events_1.add_bomb("+enable-3-5");
            d.events_1.add_shake();
        }
        // Called in each frame, also with nothing new to send; this is what sends a failed batch
        // again without the test asking for it.
        bool sent = d.a.send_events(d, d.events_1, "p1");
        if (sent && !first_out) {
            first_out = true;
            // Newer events while the first batch is out.
            d.events_1.add_brick("+disable-4-5");
            d.events_1.add_enemy("+ene_ani-6.5-3-2");
        }
    };
    // The fourth request reaches the server before its reply is handled, so the wait also needs
    // the channel to be idle.
    ASSERT_TRUE(run_until(
        [&] { return server.requests_for("bomber_keep_then_insert.php").size() == 4 && !driver.a.busy(); }));
    // Some further frames, in which a surplus send would show up as a fifth request.
    world.step(5);
    std::vector<FakeRequest> writes = server.requests_for("bomber_keep_then_insert.php");
    ASSERT_EQ(writes.size(), 4u) << "two failures, the batch, then the newer events; nothing more";
    // The bomb, brick and enemy marks are written even when they have no events, while #chaos
    // appears only after a shake. That is why the second batch ends with its enemy part.
    const std::string first = "#bom+enable-3-5\n#brick\n#enemy#chaos+1";
    const std::string second = "#bom\n#brick+disable-4-5\n#enemy+ene_ani-6.5-3-2";
    // A failed batch is repeated with the same text and the same number, and newer events wait for
    // batch 2. Adding them to the repeat would make one number stand for two different texts.
    const std::vector<std::string> contents = {first, first, first, second};
    const std::vector<std::string> batches = {"1", "1", "1", "2"};
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].field("filename"), "p1pl_1_ani.txt");
        EXPECT_EQ(writes[i].field("content"), contents[i]) << i;
        EXPECT_EQ(writes[i].header("X-Kabloom-Batch"), batches[i]) << i;
    }
    EXPECT_EQ(server.file("p1pl_1_ani.txt"), first + second);
    EXPECT_FALSE(driver.events_1.wants_send());
}

TEST_F(BattleExchangeTest, FailedPlayer2EventsGoOutAgainAtOnceAndInOrder) {
    fail_first_appends(server, 1);
    bool first_out = false;
    std::int64_t failed_at = -1, resent_at = -1;
    driver.each_frame = [&](Driver& d) {
        if (!first_out)
            d.events_2.add("+15-9");
        // The error is handled at the start of a frame, before this update.
        bool was_failed = d.events_2.resending();
        // Only the first frame that sees the failure is kept, since the queue may report it until
        // the batch has gone out.
        if (was_failed && failed_at < 0)
            failed_at = frame();
        bool sent = d.a.send_events(d, d.events_2, "p7");
        if (sent && was_failed)
            resent_at = frame();
        if (sent && !first_out) {
            first_out = true;
            d.events_2.add("+chaos");
        }
    };
    // The finished file has 11 characters: five of +15-9 and six of +chaos. Waiting for its length
    // covers the repeat and the newer batch together.
    ASSERT_TRUE(run_until([&] { return server.file("p7_pl_2_bom.txt").size() == 11; }));
    EXPECT_EQ(server.file("p7_pl_2_bom.txt"), "+15-9+chaos");
    ASSERT_GE(failed_at, 0);
    // The channel cannot start in the frame in which its reply came, so a failure seen in frame 20
    // is sent again in frame 21 and not sooner.
    EXPECT_EQ(resent_at, failed_at + 1) << "the failed batch goes out in the frame after the error";
    std::vector<FakeRequest> writes = server.requests_for("bomber_keep_then_insert.php");
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].header("X-Kabloom-Batch"), "1");
    EXPECT_EQ(writes[1].header("X-Kabloom-Batch"), "1");
    EXPECT_EQ(writes[2].header("X-Kabloom-Batch"), "2");
}

TEST(DeviceIdentityTest, MadeOnceStoredAndDifferentPerDevice) {
    test::TestWorld one;
    test::TestWorld two;
    std::string a = device_id(one.prefs());
    EXPECT_TRUE(is_device_id(a)) << a;
    EXPECT_EQ(device_id(one.prefs()), a);
    EXPECT_EQ(one.prefs().get_text(session::keys::kBattleDeviceId), a);
    // Each world has preferences of its own and so stands for a separate device.
    EXPECT_NE(device_id(two.prefs()), a);
    // Anything else stored under the key is replaced by a proper identity.
    for (const char* stored :
         {"", "short", "ABCDEF0123456789ABCDEF0123456789", "0123456789abcdef0123456789abcdeg"}) {
        // The values fail in different ways: empty, too short, the right 32 characters but in
        // capitals, and 32 characters ending in g, which is no hexadecimal digit. So the length,
        // the letter case and the digits all have to be checked.
        one.prefs().set_text(session::keys::kBattleDeviceId, stored);
        std::string made = device_id(one.prefs());
        EXPECT_TRUE(is_device_id(made)) << stored;
        EXPECT_NE(made, stored);
    }
}

}  // namespace
}  // namespace kb::battle

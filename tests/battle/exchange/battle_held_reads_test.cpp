// Held reads on the game's side, against the fake battle server dressed as a server that announces them (or
// not): which requests ask to wait, the GETs that name the text they have and take a 304 as that text, and
// which time-out each request gets.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "battle/exchange/battle_channel.h"
#include "battle/exchange/battle_link.h"
#include "battle/exchange/battle_requests.h"
#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "support/fake_battle_server.h"
#include "support/frame_driver.h"
#include "support/test_world.h"

namespace kb::battle {
namespace {

using test::FakeReply;
using test::FakeRequest;

class Driver : public test::FrameDriver<Driver> {
  public:
    BattleChannel channel;
};

/// What the fake server says about itself in its replies.
struct ServerKind {
    const char* name;
    const char* hold;    ///< every reply carries X-Kabloom-Hold of this, when not empty
    long wait;           ///< the wait the reads that may be held ask for then (0: none)
    bool numbers_reads;  ///< read-then-empty replies carry X-Kabloom-Seq
};

class HeldReadsClientTest : public ::testing::TestWithParam<ServerKind> {
  protected:
    HeldReadsClientTest()
        : world(1, [this](ServiceBundleConfig& c) { c.services.battle_server = server.base_url(); }),
          driver(world.engine.create_object("driver").add<Driver>()) {
        const ServerKind kind = GetParam();
        server.dress_replies([kind](const FakeRequest& r, FakeReply& reply) {
            if (*kind.hold)
                reply.headers.emplace_back("X-Kabloom-Hold", kind.hold);
            if (kind.numbers_reads && r.path == scripts::kReadThenEmpty)
                reply.headers.emplace_back("X-Kabloom-Seq", "1");
            // Every GET's text is tagged with its file name; a GET naming that tag is told "unchanged".
            if (r.method == "GET") {
                const std::string tag = "\"" + r.path + "\"";
                if (r.header("If-None-Match") == tag)
                    reply = FakeReply{304, "", reply.headers};
                reply.headers.emplace_back("ETag", tag);
            }
        });
    }

    /// Sends `request` on the driver's channel and returns its reply as the handler saw it.
    HttpResult send(const BattleRequest& request) {
        bool started = false, done = false;
        HttpResult got;
        driver.each_frame = [&](Driver& d) {
            if (!started && d.channel.ready(world.engine))
                started = d.channel.start(d, request, [&](const HttpResult& r) {
                    got = r;
                    done = true;
                });
        };
        for (int i = 0; i < 4000 && !done; ++i) {
            world.step();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        driver.each_frame = {};
        EXPECT_TRUE(done) << "R" << request.number << " was answered";
        return got;
    }

    test::FakeBattleServer server;
    test::TestWorld world;
    Driver& driver;
};

const std::string kPrefix = "p1";

std::vector<BattleRequest> every_request() {
    return {requests::r1_probe(1), requests::r2_join(1), requests::r3_wait(1), requests::r4_cancel(1),
            requests::r5_ready(kPrefix), requests::r6_check_ready(kPrefix),
            requests::r7_empty_play_files(kPrefix), requests::r8_send_map(kPrefix, "map"),
            requests::r9_read_map(kPrefix), requests::r10_clear_ready(kPrefix),
            requests::r11_player1_state(kPrefix, "#pl1+1+1+no+3#ene"),
            requests::r12_player1_events(kPrefix, "#bom+x"), requests::r13_read_player2_state(kPrefix),
            requests::r14_read_player2_events(kPrefix), requests::r15_player2_state(kPrefix, "#pl2+1+1"),
            requests::r16_player2_events(kPrefix, "#bom+y"), requests::r17_read_player1_state(kPrefix),
            requests::r18_read_player1_events(kPrefix),
            // The GETs once more: now each has a text to name.
            requests::r6_check_ready(kPrefix), requests::r13_read_player2_state(kPrefix),
            requests::r17_read_player1_state(kPrefix)};
}

TEST_P(HeldReadsClientTest, OnlyTheReadsThatMayBeHeldAskToWaitAndOnlyWhenTheServerAnnouncesIt) {
    const ServerKind kind = GetParam();
    const std::set<int> held = {6, 9, 13, 14, 17, 18};
    std::vector<BattleRequest> sent = every_request();
    for (const BattleRequest& r : sent)
        send(r);
    std::vector<FakeRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), sent.size());
    std::set<int> named;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const int n = sent[i].number;
        SCOPED_TRACE("R" + std::to_string(n) + " #" + std::to_string(i));
        const bool waits = kind.wait > 0 && held.count(n) > 0;
        EXPECT_EQ(seen[i].header("X-Kabloom-Wait"), waits ? std::to_string(kind.wait) : "");
        const bool names = !seen[i].header("If-None-Match").empty();
        EXPECT_TRUE(!names || waits) << "a text is named only on a read that may wait";
        if (names) {
            EXPECT_EQ(seen[i].header("If-None-Match"), "\"" + sent[i].path + "\"");
            named.insert(n);
        }
    }
    // The second GET of each held file names the text the first one read.
    const std::set<int> expected = kind.wait > 0 ? std::set<int>{6, 13, 17} : std::set<int>{};
    EXPECT_EQ(named, expected);
}

TEST_P(HeldReadsClientTest, AnUnchangedReplyHandsOnTheTextLastRead) {
    server.set_file(kPrefix + "pl_1_pos.txt", "#pl1+4+5+u+3#ene");
    const HttpResult first = send(requests::r17_read_player1_state(kPrefix));
    const HttpResult second = send(requests::r17_read_player1_state(kPrefix));
    EXPECT_EQ(second.status, GetParam().wait > 0 ? 304 : 200);
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(first.text, "#pl1+4+5+u+3#ene");
    EXPECT_EQ(second.text, first.text) << "a 304 reads as the same text";
    EXPECT_TRUE(reply_counts(17, second));
    // A new prefix forgets the texts: nothing stale is named in the next battle.
    BattleLink::of(world.engine).use_prefix("p2");
    send(requests::r17_read_player1_state(kPrefix));
    EXPECT_EQ(server.requests().back().header("If-None-Match"), "");
}

TEST_P(HeldReadsClientTest, TimeOutsShortenOnlyOnceRepliesAreNumberedAndNeverForTheMapWrite) {
    const ServerKind kind = GetParam();
    BattleLink& link = BattleLink::of(world.engine);
    EXPECT_EQ(link.timeout_ms(requests::r18_read_player1_events(kPrefix)), 0) << "before any reply";
    send(requests::r18_read_player1_events(kPrefix));
    const long wait = kind.wait;
    const long margin = BattleLink::kTimeoutMarginMs;
    EXPECT_EQ(link.timeout_ms(requests::r18_read_player1_events(kPrefix)),
              kind.numbers_reads ? wait + margin : 0);
    EXPECT_EQ(link.timeout_ms(requests::r12_player1_events(kPrefix, "x")), kind.numbers_reads ? margin : 0);
    EXPECT_EQ(link.timeout_ms(requests::r11_player1_state(kPrefix, "x")), kind.numbers_reads ? margin : 0);
    EXPECT_EQ(link.timeout_ms(requests::r8_send_map(kPrefix, "map")), 0)
        << "the map write keeps the client's";
}

INSTANTIATE_TEST_SUITE_P(Servers, HeldReadsClientTest,
                         ::testing::Values(ServerKind{"plain", "", 0, false},
                                           ServerKind{"numbered", "", 0, true},
                                           ServerKind{"holding", "800", 800, true},
                                           ServerKind{"holding_long", "5000", BattleLink::kWaitMs, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kb::battle

// Held battle reads through a real kabloom-server on a loopback port, with each store. Whether a read was
// woken or ran out of time is told by order, never by a clock: a probe held from before stays held while a
// woken read (or one that must not be held) comes back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/raw_http.h"
#include "support/server_process.h"
#include "support/temp_dir.h"
#include "support/test_store.h"

namespace kb {
namespace {

using test::form_body;
using test::HeaderList;
using test::RawReply;

const std::string kFolder = "/bomber_file/";
const std::string kTake = "bomber_read_then_empty.php";

class HeldReadsTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        dir.write("root/A_armorix/0_level.txt", "35-20\n");
        if (const std::string missing = store.start(GetParam()); !missing.empty())
            GTEST_SKIP() << missing;
    }

    std::unique_ptr<test::ServerProcess> start(std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--quiet", "--admin-port", "0", "--battle-secret-file",
                                         dir.file("battle_secret.txt")};
        store.add_server_args(args);
        args.insert(args.end(), more.begin(), more.end());
        return std::make_unique<test::ServerProcess>(dir.file("root"), args);
    }

    static RawReply post(const test::ServerProcess& server, const std::string& name, const HeaderList& fields,
                         const HeaderList& headers = {}) {
        return test::raw_post(server.port(), kFolder + name, form_body(fields), headers);
    }
    static RawReply get(const test::ServerProcess& server, const std::string& name,
                        const HeaderList& headers = {}) {
        return test::raw_get(server.port(), kFolder + name, "GET", headers);
    }
    /// A read-then-empty of `file` by `device` acknowledging `ack`, held up to `wait` ms.
    static RawReply take(const test::ServerProcess& server, const std::string& file,
                         const std::string& device, int ack, int wait = 1000) {
        return post(server, kTake, {{"filename", file}},
                    {{"X-Kabloom-Device", device},
                     {"X-Kabloom-Ack", std::to_string(ack)},
                     {"X-Kabloom-Wait", std::to_string(wait)}});
    }
    static std::future<RawReply> later(std::function<RawReply()> request) {
        return std::async(std::launch::async, std::move(request));
    }
    static int append(const test::ServerProcess& server, const std::string& file, const std::string& text) {
        return post(server, "bomber_keep_then_insert.php", {{"filename", file}, {"content", text}}).status;
    }
    static int write_over(const test::ServerProcess& server, const std::string& file,
                          const std::string& text) {
        return post(server, "bomber_write_over.php", {{"filename", file}, {"content", text}}).status;
    }

    /// The server's count of held reads, from its operators' listener.
    static int held(const test::ServerProcess& server) {
        const std::string page = test::raw_get(server.admin_port(), "/metrics").body;
        const std::string series = "\nkabloom_requests_held ";
        std::size_t at = page.find(series);
        return at == std::string::npos ? -1 : std::atoi(page.c_str() + at + series.size());
    }
    /// Waits (a bounded number of looks) until the server holds `count` reads; false if it never does.
    static bool holds(const test::ServerProcess& server, int count) {
        for (int look = 0; look < 400; ++look) {
            if (held(server) == count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    /// A battle's prefix, made by a press on `slot_file` ("b1.txt" to "b9.txt").
    static std::string prefix_of(const test::ServerProcess& server, const std::string& slot_file) {
        RawReply reply = post(server, "bomber_read_battle_first.php", {{"filename", slot_file}},
                              {{"X-Kabloom-Device", "dev-p1"}});
        EXPECT_EQ(reply.body.rfind("wait+", 0), 0u) << reply.body;
        return reply.body.substr(5);
    }

    test::TempDir dir;
    test::TestStore store;
};

// An append wakes the read held on its file, which takes it in one step; a read held on a file nobody
// touches is answered, empty and numbered, when its time is up.
TEST_P(HeldReadsTest, AReadHeldOnAnEmptyFileIsWokenByAnAppend) {
    auto server = start();
    const std::string prefix = prefix_of(*server, "b1.txt");
    const std::string events = prefix + "pl_1_ani.txt";
    auto probe = later([&] { return take(*server, prefix + "_pl_2_bom.txt", "dev-p1", 0); });
    ASSERT_TRUE(holds(*server, 1));
    auto woken = later([&] { return take(*server, events, "dev-p2", 0); });
    ASSERT_TRUE(holds(*server, 2));

    ASSERT_EQ(append(*server, events, "#bom+enable-3-5"), 200);
    RawReply reply = woken.get();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "#bom+enable-3-5");
    EXPECT_EQ(reply.header("X-Kabloom-Hold"), "1000") << "the reply announces held reads";
    const std::string seq = reply.header("X-Kabloom-Seq");
    ASSERT_FALSE(seq.empty());
    EXPECT_EQ(held(*server), 1) << "woken, not run out: the probe held from before is still held";

    RawReply ran_out = probe.get();
    EXPECT_EQ(ran_out.status, 200);
    EXPECT_EQ(ran_out.body, "");
    EXPECT_FALSE(ran_out.header("X-Kabloom-Seq").empty()) << "answered by a read at the end of its hold";
    EXPECT_EQ(take(*server, events, "dev-p2", std::stoi(seq), 1).body, "") << "the file was emptied";
}

// GETs of the state files carry an ETag; one sent back with a wait is held until the text differs, and
// answered 304 when its time is up.
TEST_P(HeldReadsTest, AGetWithTheCurrentETagIsHeldUntilTheTextDiffers) {
    auto server = start();
    const std::string prefix = prefix_of(*server, "b2.txt");
    const std::string ready = prefix + "_check_ready_2.txt";
    const HeaderList device = {{"X-Kabloom-Device", "dev-p1"}};
    RawReply empty = get(*server, ready);
    const std::string empty_tag = empty.header("ETag");
    ASSERT_FALSE(empty_tag.empty());

    auto probe = later([&] { return take(*server, prefix + "_pl_2_bom.txt", "dev-p9", 0); });
    ASSERT_TRUE(holds(*server, 1));
    auto waiting = later([&] {
        return get(*server, ready, {device[0], {"If-None-Match", empty_tag}, {"X-Kabloom-Wait", "1000"}});
    });
    ASSERT_TRUE(holds(*server, 2));
    ASSERT_EQ(write_over(*server, ready, "ok"), 200);
    RawReply reply = waiting.get();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "ok");
    const std::string ok_tag = reply.header("ETag");
    EXPECT_NE(ok_tag, empty_tag);
    EXPECT_EQ(held(*server), 1) << "woken by the write, not run out";
    probe.get();

    RawReply unchanged =
        get(*server, ready, {device[0], {"If-None-Match", ok_tag}, {"X-Kabloom-Wait", "100"}});
    EXPECT_EQ(unchanged.status, 304) << "the text did not change within the hold";
    EXPECT_EQ(unchanged.header("ETag"), ok_tag);
    EXPECT_EQ(get(*server, ready, {{"If-None-Match", "\"other\", " + ok_tag}}).status, 304)
        << "without a wait, at once";
    EXPECT_EQ(get(*server, ready).body, "ok") << "without If-None-Match, the text as always";
}

// A read that has something to give is answered at once, held or not: a stale Ack gets the kept reply; a
// newer read by the same device ends the one held before it, which takes nothing and names no number.
TEST_P(HeldReadsTest, StaleAcksAndNewerReadsAreAnsweredAtOnce) {
    auto server = start();
    const std::string prefix = prefix_of(*server, "b3.txt");
    const std::string events = prefix + "pl_1_ani.txt";
    ASSERT_EQ(append(*server, events, "+1"), 200);
    RawReply first = take(*server, events, "dev-p2", 0);
    ASSERT_EQ(first.body, "+1");

    auto probe = later([&] { return take(*server, prefix + "_pl_2_bom.txt", "dev-p1", 0); });
    ASSERT_TRUE(holds(*server, 1));
    EXPECT_EQ(take(*server, events, "dev-p2", 0).body, "+1") << "the lost reply again, at once";
    const int seq = std::stoi(take(*server, events, "dev-p2", 0).header("X-Kabloom-Seq"));
    auto older = later([&] { return take(*server, events, "dev-p2", seq); });
    ASSERT_TRUE(holds(*server, 2));
    auto newer = later([&] { return take(*server, events, "dev-p2", seq); });
    RawReply ended = older.get();
    EXPECT_EQ(ended.status, 200);
    EXPECT_EQ(ended.body, "");
    EXPECT_EQ(ended.header("X-Kabloom-Seq"), "") << "the client's acknowledgement stays as it was";
    ASSERT_TRUE(holds(*server, 2)) << "the newer read is held in its place";
    ASSERT_EQ(append(*server, events, "+2"), 200);
    EXPECT_EQ(newer.get().body, "+2") << "nothing lost to the ended read";
    EXPECT_EQ(held(*server), 1) << "all of it before the probe ran out";
    probe.get();
}

// A reply made for a client that went away while its read was held is kept under its number for the retry.
TEST_P(HeldReadsTest, AWokenReplyWhoseClientLeftComesAgainOnItsRetry) {
    auto server = start();
    const std::string prefix = prefix_of(*server, "b4.txt");
    const std::string events = prefix + "_pl_2_bom.txt";
    const std::string body = form_body({{"filename", events}});
    const std::string request =
        "POST " + kFolder + kTake +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(body.size()) +
        "\r\nX-Kabloom-Device: dev-p1\r\nX-Kabloom-Ack: 0\r\nX-Kabloom-Wait: 1000\r\n\r\n" + body;
    int fd = test::connect_loopback(server->port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(test::write_all(fd, request));
    ASSERT_TRUE(holds(*server, 1));
    ::close(fd);
    ASSERT_EQ(append(*server, events, "+3-4"), 200);
    ASSERT_TRUE(holds(*server, 0));
    RawReply retry = take(*server, events, "dev-p1", 0);
    EXPECT_EQ(retry.body, "+3-4");
}

// Wait is ignored where a hold could lose text or swallow an answer: no device or no Ack, the readiness
// flag's emptying, the slot files, the scripts that change files.
TEST_P(HeldReadsTest, ReadsThatMustNotWaitAreAnsweredAtOnce) {
    auto server = start();
    const std::string prefix = prefix_of(*server, "b5.txt");
    const std::string events = prefix + "pl_1_ani.txt";
    const HeaderList wait = {{"X-Kabloom-Wait", "1000"}};
    auto probe = later([&] { return take(*server, prefix + "_pl_2_bom.txt", "dev-p1", 0); });
    ASSERT_TRUE(holds(*server, 1));

    struct Case {
        const char* what;
        std::function<RawReply()> request;
        int status;
    };
    const std::vector<Case> cases = {
        {"no device",
         [&] {
             return post(*server, kTake, {{"filename", events}}, {wait[0], {"X-Kabloom-Ack", "0"}});
         },
         200},
        {"no Ack",
         [&] {
             return post(*server, kTake, {{"filename", events}}, {wait[0], {"X-Kabloom-Device", "d"}});
         },
         200},
        {"the readiness flag's emptying",
         [&] { return take(*server, prefix + "_check_ready_2.txt", "dev-p2", 0); }, 200},
        {"a slot file", [&] { return get(*server, "b6.txt", wait); }, 200},
        {"a GET without an ETag", [&] { return get(*server, prefix + "pl_1_pos.txt", wait); }, 200},
        {"a write",
         [&] {
             return post(*server, "bomber_write_over.php",
                         {{"filename", prefix + "pl_1_pos.txt"}, {"content", "x"}}, wait);
         },
         200},
        {"a malformed wait",
         [&] {
             return post(*server, kTake, {{"filename", events}},
                         {{"X-Kabloom-Wait", "soon"}, {"X-Kabloom-Device", "d"}, {"X-Kabloom-Ack", "0"}});
         },
         400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.request().status, c.status) << c.what;
    EXPECT_EQ(held(*server), 1) << "none of them was held: the probe is still";
    probe.get();
}

// Past a cap (per client address, per server) a read is answered at once as without the header.
TEST_P(HeldReadsTest, ReadsPastACapAreAnsweredAtOnce) {
    for (const char* cap : {"--held-reads-per-client", "--held-reads"}) {
        SCOPED_TRACE(cap);
        auto server = start({cap, "1"});
        const std::string prefix = prefix_of(*server, "b6.txt");
        auto probe = later([&] { return take(*server, prefix + "_pl_2_bom.txt", "dev-p1", 0); });
        ASSERT_TRUE(holds(*server, 1));
        RawReply over = take(*server, prefix + "pl_1_ani.txt", "dev-p2", 0);
        EXPECT_EQ(over.status, 200);
        EXPECT_FALSE(over.header("X-Kabloom-Seq").empty()) << "a plain numbered read";
        EXPECT_EQ(held(*server), 1) << "answered before the probe ran out";
        probe.get();
    }
}

// Held reads end cleanly when the server stops: each gets a whole answer, and the server exits normally.
TEST_P(HeldReadsTest, HeldReadsEndCleanlyWhenTheServerStops) {
    auto server = start();
    const std::string prefix = prefix_of(*server, "b7.txt");
    const std::string tag = get(*server, prefix + "pl_1_pos.txt").header("ETag");
    auto events = later([&] { return take(*server, prefix + "pl_1_ani.txt", "dev-p2", 0); });
    auto bombs = later([&] { return take(*server, prefix + "_pl_2_bom.txt", "dev-p1", 0); });
    auto state = later([&] {
        return get(*server, prefix + "pl_1_pos.txt",
                   {{"X-Kabloom-Device", "dev-p2"}, {"If-None-Match", tag}, {"X-Kabloom-Wait", "1000"}});
    });
    ASSERT_TRUE(holds(*server, 3));
    int status = server->stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (auto* reply : {&events, &bombs}) {
        RawReply r = reply->get();
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.header("X-Kabloom-Seq"), "");
    }
    EXPECT_EQ(state.get().status, 304);
}

INSTANTIATE_TEST_SUITE_P(Stores, HeldReadsTest, ::testing::Values("memory", "redis", "cluster"),
                         [](const auto& info) { return info.param; });

// --- Two servers on one Redis.

class SharedHeldReadsTest : public HeldReadsTest {};

// A read held on one server is woken by an append through the other.
TEST_P(SharedHeldReadsTest, AnAppendThroughOneServerWakesAReadHeldOnTheOther) {
    auto one = start();
    auto two = start();
    const std::string prefix = prefix_of(*one, "b8.txt");
    const std::string events = prefix + "pl_1_ani.txt";
    auto probe = later([&] { return take(*one, prefix + "_pl_2_bom.txt", "dev-p1", 0); });
    ASSERT_TRUE(holds(*one, 1));
    auto woken = later([&] { return take(*one, events, "dev-p2", 0); });
    ASSERT_TRUE(holds(*one, 2));
    ASSERT_EQ(append(*two, events, "#bom+enable-1-1"), 200);
    EXPECT_EQ(woken.get().body, "#bom+enable-1-1");
    EXPECT_EQ(held(*one), 1) << "woken, not run out";
    probe.get();
}

INSTANTIATE_TEST_SUITE_P(Stores, SharedHeldReadsTest, ::testing::Values("redis", "cluster"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace kb

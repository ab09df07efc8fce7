// The operators' listener of a real kabloom-server: health and metrics on their own loopback port, never on
// the public one, with figures that follow what the public port serves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/raw_http.h"
#include "support/redis_process.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace kb {
namespace {

using test::HeaderList;
using test::RawReply;

/// The value of the sample `series` (its name and labels exactly as written) in a metrics page, or -1.
double sample(const std::string& page, const std::string& series) {
    // The search looks for the series followed by a space, so a longer name or another set of
    // labels does not match. A search for kabloom_store_up, for example, does not stop at a series
    // that merely begins with those letters.
    std::size_t at = 0;
    while ((at = page.find(series + " ", at)) != std::string::npos) {
        // A hit counts only at the start of a line. In a line such as "# TYPE kabloom_store_up
        // gauge" the name is also followed by a space, but the character before it is not a
        // newline, so the hit is passed over.
        if (at == 0 || page[at - 1] == '\n')
            return std::strtod(page.c_str() + at + series.size() + 1, nullptr);
        // Step past the rejected hit. Without this the next find would return the same position
        // and the loop would never end.
        at += series.size();
    }
    // -1 tells an absent series from one whose value is 0, so a check for 0 fails when the series
    // is missing.
    return -1;
}

// gtest builds a new fixture for each test, so every test has its own folder, and each starts its
// own server on it with the options it needs.
class AdminListenerTest : public ::testing::Test {
  protected:
    // The one file under the served root. Tests fetch it whenever they need a plain request that
    // is answered 200.
    AdminListenerTest() { dir.write("root/kabloom-mode-and-1-6-5.txt", "kblm"); }

    // Port 0 lets the system pick a free port, so tests must ask the server for the real one
    // through admin_port(). Extra options follow the common ones.
    std::vector<std::string> args(std::vector<std::string> more = {}) {
        std::vector<std::string> out = {"--quiet", "--admin-port", "0"};
        out.insert(out.end(), more.begin(), more.end());
        return out;
    }
    // Presses a battle slot as the given device. The whole reply is returned, because callers
    // expect 200, 400 or 503 as well as the "wait+" and "join+" bodies.
    RawReply press(const test::ServerProcess& server, const std::string& slot_file,
                   const std::string& device) {
        return test::raw_post(server.port(), "/bomber_file/bomber_read_battle_first.php",
                              test::form_body({{"filename", slot_file}}), {{"X-Kabloom-Device", device}});
    }
    // The status check is an EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value. After a failure the body is still returned, and the sample checks on
    // it then fail too.
    std::string scrape(const test::ServerProcess& server) {
        RawReply reply = test::raw_get(server.admin_port(), "/metrics");
        EXPECT_EQ(reply.status, 200);
        return reply.body;
    }

    test::TempDir dir;
};

TEST_F(AdminListenerTest, ServesHealthAndMetricsOnItsOwnPortOnly) {
    test::ServerProcess server(dir.file("root"), args());
    const std::uint16_t admin = server.admin_port();
    // admin_port() is 0 when there is no such listener, as the next test shows. These are ASSERTs
    // because the requests below mean nothing without two distinct ports.
    ASSERT_NE(admin, 0);
    ASSERT_NE(admin, server.port());

    RawReply health = test::raw_get(admin, "/healthz");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "ok\n");
    RawReply metrics = test::raw_get(admin, "/metrics");
    EXPECT_EQ(metrics.status, 200);
    // This is the version that the Prometheus text format states in its content type.
    EXPECT_NE(metrics.header("Content-Type").find("version=0.0.4"), std::string::npos);
    EXPECT_NE(metrics.body.find("kabloom_build_info{version=\""), std::string::npos);

    struct Case {
        std::uint16_t port;
        std::string target, method;
        int status;
    };
    const std::vector<Case> cases = {
        {server.port(), "/healthz", "GET", 404},  // the public port knows nothing of them
        {server.port(), "/metrics", "GET", 404},
        {admin, "/kabloom-mode-and-1-6-5.txt", "GET", 404},  // and the operators' port serves no files
        {admin, "/bomber_file/b1.txt", "GET", 404},
        {admin, "/metrics", "POST", 405},
        {admin, "/healthz", "HEAD", 200},
    };
    for (const Case& c : cases) {
        // All rows share one EXPECT line, so the trace says which request failed.
        SCOPED_TRACE(c.method + " " + c.target + " on port " + std::to_string(c.port));
        EXPECT_EQ(test::raw_get(c.port, c.target, c.method).status, c.status);
    }
}

TEST_F(AdminListenerTest, IsOffWithoutAnAdminPort) {
    test::ServerProcess server(dir.file("root"), {"--quiet"});
    EXPECT_EQ(server.admin_port(), 0);
    EXPECT_EQ(test::raw_get(server.port(), "/metrics").status, 404);
}

// The counts follow the requests: by script and status, the files as one name (their names hold battle
// prefixes, which must never reach the page), and the waiting player.
TEST_F(AdminListenerTest, CountsRequestsByScriptAndStatusAndTheWaitingPlayers) {
    test::ServerProcess server(dir.file("root"), args());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test::raw_get(server.port(), "/kabloom-mode-and-1-6-5.txt").status, 200);
    EXPECT_EQ(test::raw_get(server.port(), "/missing.txt").status, 404);
    RawReply waiting = press(server, "b4.txt", "device-a");
    ASSERT_EQ(waiting.body.rfind("wait+", 0), 0u) << waiting.body;
    // Drops the five characters of "wait+" and keeps the battle's prefix.
    const std::string prefix = waiting.body.substr(5);
    EXPECT_EQ(test::raw_post(server.port(), "/bomber_file/bomber_write_over.php",
                             test::form_body({{"filename", prefix + "gen.txt"}, {"content", "map"}}))
                  .status,
              200);
    EXPECT_EQ(test::raw_get(server.port(), "/bomber_file/" + prefix + "gen.txt").body, "map");
    // There is no slot 99, yet the script exists, so this 400 is counted under the script's own
    // name, beside the 200 of the first press.
    EXPECT_EQ(press(server, "b99.txt", "device-a").status, 400);
    EXPECT_EQ(test::raw_get(server.port(), "/bomber_file/made_up.php").status, 404);
    // The space in the device id makes this a 400 although the script does not exist either. It
    // gives the shared name "bomber_file/files" its third status.
    EXPECT_EQ(test::raw_post(server.port(), "/bomber_file/made_up_too.php", "", {{"X-Kabloom-Device", "a b"}})
                  .status,
              400);

    // One page, taken after all the requests. It is fetched from the operators' port and does not
    // add to the counts it shows.
    const std::string page = scrape(server);
    struct Expected {
        std::string series;
        double value;
    };
    // The total of 10 is the sum of the rows by script: 3 and 1 for plain files, 1 and 1 for the
    // presses, 1, 1 and 1 under "bomber_file/files", and 1 for the write.
    const std::vector<Expected> expected = {
        {"kabloom_requests_total{script=\"files\",status=\"200\"}", 3},
        {"kabloom_requests_total{script=\"files\",status=\"404\"}", 1},
        {"kabloom_requests_total{script=\"bomber_file/bomber_read_battle_first.php\",status=\"200\"}", 1},
        {"kabloom_requests_total{script=\"bomber_file/bomber_read_battle_first.php\",status=\"400\"}", 1},
        {"kabloom_requests_total{script=\"bomber_file/files\",status=\"200\"}", 1},
        {"kabloom_requests_total{script=\"bomber_file/files\",status=\"404\"}", 1},
        {"kabloom_requests_total{script=\"bomber_file/files\",status=\"400\"}", 1},
        {"kabloom_requests_total{script=\"bomber_file/bomber_write_over.php\",status=\"200\"}", 1},
        {"kabloom_request_duration_seconds_count", 10},
        {"kabloom_request_duration_seconds_bucket{le=\"+Inf\"}", 10},
        {"kabloom_players_waiting", 1},
        {"kabloom_battles_live", 1},
        {"kabloom_battles_held", 1},
        {"kabloom_store_up", 1},
        {"kabloom_store_errors_total", 0},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(sample(page, e.series), e.value) << e.series << "\n" << page;
    EXPECT_EQ(page.find(prefix), std::string::npos) << "a battle prefix reached the metrics";
    EXPECT_EQ(page.find("made_up"), std::string::npos) << "a made-up name became a name of its own";

    // Once the partner joins, nobody waits any more.
    EXPECT_EQ(press(server, "b4.txt", "device-b").body, "join+" + prefix);
    EXPECT_EQ(sample(scrape(server), "kabloom_players_waiting"), 0);
}

TEST_F(AdminListenerTest, CountsOpenAndRefusedConnections) {
    // Every connection of the test comes from the loopback address, so all of them count against
    // one client's limit of two.
    test::ServerProcess server(dir.file("root"), args({"--per-client-connections", "2"}));
    std::vector<int> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(test::connect_loopback(server.port()));
        ASSERT_GE(held.back(), 0);
        // A whole request on each, so both are surely accepted before the third arrives.
        ASSERT_TRUE(
            test::write_all(held.back(), "GET /kabloom-mode-and-1-6-5.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
        char buffer[512];
        // The read blocks until the reply begins. The socket then stays open, as HTTP/1.1 keeps a
        // connection unless told otherwise, and goes on using up the limit.
        ASSERT_GT(::read(held.back(), buffer, sizeof buffer), 0);
    }
    // Over the limit: the server closes it unanswered.
    RawReply refused = test::raw_get(server.port(), "/kabloom-mode-and-1-6-5.txt");
    EXPECT_EQ(refused.status, 0);

    const std::string page = scrape(server);
    EXPECT_EQ(sample(page, "kabloom_connections_open"), 2) << page;
    EXPECT_GE(sample(page, "kabloom_connections_refused_total"), 1) << page;
    EXPECT_EQ(sample(page, "kabloom_connections_cut_total"), 0) << page;
    // Closed only after the scrape, since the page must still show both connections as open.
    for (int fd : held)
        ::close(fd);
}

TEST_F(AdminListenerTest, ItsPagePassesPromtool) {
    // The shell's "command -v" exits with 0 only if it finds the program, so a machine without
    // promtool skips the test.
    if (std::system("command -v promtool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "promtool is not installed (Debian package prometheus)";
    test::ServerProcess server(dir.file("root"), args());
    // A press and a file request first, so that the page checked also holds request series with
    // labels.
    EXPECT_EQ(press(server, "b2.txt", "device-a").status, 200);
    EXPECT_EQ(test::raw_get(server.port(), "/kabloom-mode-and-1-6-5.txt").status, 200);
    dir.write("metrics.txt", scrape(server));
    const std::string command = "promtool check metrics < '" + dir.file("metrics.txt") + "' 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string said;
    char buffer[256];
    // Read to the end of the output before pclose, so that promtool can write all it has to say
    // into the pipe.
    while (std::fgets(buffer, sizeof buffer, out))
        said += buffer;
    // pclose gives a wait status, not an exit code, hence the two macros below.
    const int status = ::pclose(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_EQ(said, "") << "promtool found something to say";
}

// With Redis the health follows the store, and the store's own figures count its round trips and errors.
TEST_F(AdminListenerTest, HealthFollowsRedisAndTheStoreFiguresCountItsTripsAndErrors) {
    if (!test::RedisProcess::available())
        GTEST_SKIP() << test::RedisProcess::missing_reason();
    test::RedisProcess redis;
    test::ServerProcess server(dir.file("root"), args({"--redis", redis.address()}));
    EXPECT_EQ(test::raw_get(server.admin_port(), "/healthz").status, 200);
    EXPECT_EQ(press(server, "b7.txt", "device-a").status, 200);
    std::string page = scrape(server);
    EXPECT_EQ(sample(page, "kabloom_players_waiting"), 1) << page;
    EXPECT_EQ(sample(page, "kabloom_battles_live"), 0) << page;  // nobody has touched its files yet
    EXPECT_EQ(sample(page, "kabloom_battles_held"), 1) << page;  // but the press counted it in the budget
    // Kept for the last check: the same server process runs on through the outage, so its count
    // must have gone beyond this value.
    const double trips = sample(page, "kabloom_redis_round_trips_total");
    EXPECT_GT(trips, 0) << page;

    redis.stop();
    RawReply health = test::raw_get(server.admin_port(), "/healthz");
    EXPECT_EQ(health.status, 503);
    // With the store up this press would have joined device-a. Now it fails, and the failure must
    // appear below as a request with status 503.
    EXPECT_EQ(press(server, "b7.txt", "device-b").status, 503);
    page = scrape(server);
    // The page itself must still come with 200 while the health is 503, which scrape() checks.
    EXPECT_EQ(sample(page, "kabloom_store_up"), 0) << page;
    EXPECT_GE(sample(page, "kabloom_store_errors_total"), 1) << page;
    EXPECT_EQ(sample(page,
                     "kabloom_requests_total{script=\"bomber_file/bomber_read_battle_first.php\","
                     "status=\"503\"}"),
              1)
        << page;

    redis.start();
    bool healthy = false;
    // The server reconnects after its short pause; a bounded number of tries.
    for (int attempt = 0; attempt < 100 && !healthy; ++attempt) {
        // With 50 ms after each failed try, the 100 tries allow at least five seconds for the
        // recovery, and the loop ends at the first 200.
        healthy = test::raw_get(server.admin_port(), "/healthz").status == 200;
        if (!healthy)
            ::usleep(50'000);
    }
    EXPECT_TRUE(healthy);
    EXPECT_GT(sample(scrape(server), "kabloom_redis_round_trips_total"), trips);
}

}  // namespace
}  // namespace kb

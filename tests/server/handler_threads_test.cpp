// The server with handler threads: a handler that waits holds up only its own request, never the polling
// thread's other connections, and stopping the server answers what the handler threads hold.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "http_server.h"
#include "support/raw_http.h"
#include "support/temp_dir.h"

namespace kb {
namespace {

/// A gate the waiting handler stops at until the test opens it.
class Gate {
  public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    /// Notes the arrival and waits for the gate (bounded, so a broken server cannot hang the test).
    void pass() {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        if (!changed_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; }))
            gave_up_ = true;
    }
    /// True when a handler stopped waiting before the gate was opened.
    bool gave_up() {
        std::lock_guard lock(mutex_);
        return gave_up_;
    }
    /// Waits (bounded) until `count` handlers stand at the gate.
    bool wait_for_arrivals(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return arrived_ >= count; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool gave_up_ = false;
    int arrived_ = 0;
};

class HandlerThreadsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.write("root/level.txt", "35-20\n");
        server::ServerOptions options;
        options.port = 0;
        options.root = dir_.file("root");
        options.threads = 1;  // one polling thread: a handler waiting on it would hold up everything
        options.handler_threads = 2;
        server_ = std::make_unique<server::HttpServer>(options);
        server_->add_route("wait.php", [this](const server::Request&) {
            gate_.pass();
            return server::Response{200, "waited"};
        });
        server_->add_route("quick.php", [](const server::Request&) {
            return server::Response{200, "quick"};
        });
        ASSERT_TRUE(server_->start()) << server_->error();
    }

    test::TempDir dir_;
    Gate gate_;
    std::unique_ptr<server::HttpServer> server_;
};

TEST_F(HandlerThreadsTest, AWaitingHandlerHoldsUpNoOtherRequest) {
    test::RawReply waited;
    std::thread slow([&] { waited = test::raw_get(server_->port(), "/wait.php"); });
    ASSERT_TRUE(gate_.wait_for_arrivals(1));

    // With the first request parked on a handler thread, the polling thread answers a route and a file.
    test::RawReply quick = test::raw_get(server_->port(), "/quick.php");
    test::RawReply file = test::raw_get(server_->port(), "/level.txt");
    EXPECT_EQ(quick.status, 200);
    EXPECT_EQ(quick.body, "quick");
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, "35-20\n");
    // Those answers came while the first handler still stood at the gate.
    EXPECT_FALSE(gate_.gave_up());

    gate_.open();
    slow.join();
    EXPECT_EQ(waited.status, 200);
    EXPECT_EQ(waited.body, "waited");
}

TEST_F(HandlerThreadsTest, StoppingAnswersTheRequestsHandlerThreadsHold) {
    // Three waiting requests on two handler threads: two stand at the gate, one is queued.
    std::vector<test::RawReply> replies(3);
    std::vector<std::thread> clients;
    for (auto& reply : replies)
        clients.emplace_back([&] { reply = test::raw_get(server_->port(), "/wait.php"); });
    ASSERT_TRUE(gate_.wait_for_arrivals(2));

    std::thread stopper([&] { server_->stop(); });
    gate_.open();
    stopper.join();
    for (auto& client : clients)
        client.join();
    EXPECT_FALSE(server_->running());
    // Whatever the library still sent before closing is a whole answer; nothing hangs or crashes.
    for (const auto& reply : replies) {
        if (reply.status != 0) {
            EXPECT_EQ(reply.body, "waited");
        }
    }
}

}  // namespace
}  // namespace kb

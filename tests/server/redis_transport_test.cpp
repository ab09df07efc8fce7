// The Redis transport of the battle store: commands in flight, pipelined on a few connections and answered as
// their replies parse. A fake Redis on a loopback port stands in where a real one cannot misbehave on cue:
// one that never answers, and one that holds a large reply half sent. Every wait is a bounded loop; what
// happened is told by which completions came, never by a clock.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "battle_prefixes.h"
#include "battle_scripts.h"
#include "http_server.h"
#include "redis_budget_scripts.h"
#include "redis_pipeline.h"
#include "redis_store.h"
#include "roles_cache.h"
#include "support/raw_http.h"
#include "support/redis_process.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace kb::server {
namespace {

/// Waits (up to 20 s) until `done` holds; its last value.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

std::string resp(const std::vector<std::string>& parts) {
    std::string out = "*" + std::to_string(parts.size()) + "\r\n";
    for (const std::string& part : parts)
        out += "$" + std::to_string(part.size()) + "\r\n" + part + "\r\n";
    return out;
}

/// A stand-in for Redis on 127.0.0.1. `silent` reads every command and never answers; `scripted` answers
/// each command with the bulk text "small", except a command naming a key with "large" in it: its reply
/// is 1 MiB, of which the first 256 KiB go out at once and the rest only after `release`. The battle
/// budget's script is answered 1 (counted), so the operations it goes before go on.
class FakeRedis {
  public:
    enum class Mode { silent, scripted };
    static constexpr std::size_t kLarge = 1024 * 1024;

    explicit FakeRedis(Mode mode) : mode_(mode) {
        acceptor_ = std::thread([this] {
            while (!stopping_) {
                int fd = listener_.accept_for(50);
                if (fd < 0)
                    continue;
                std::lock_guard lock(mutex_);
                fds_.push_back(fd);
                servers_.emplace_back([this, fd] { serve(fd); });
            }
        });
    }
    ~FakeRedis() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (int fd : fds_)
                ::shutdown(fd, SHUT_RDWR);
        }
        released_.notify_all();
        listener_.close();
        acceptor_.join();
        for (auto& thread : servers_)
            thread.join();
        for (int fd : fds_)
            ::close(fd);
    }

    RedisAddress address() const {
        return *RedisAddress::parse("127.0.0.1:" + std::to_string(listener_.port()));
    }
    std::string address_text() const { return "127.0.0.1:" + std::to_string(listener_.port()); }
    /// Large replies begun so far.
    int large_begun() const { return large_begun_.load(); }
    void release() {
        std::lock_guard lock(mutex_);
        released = true;
        released_.notify_all();
    }

  private:
    /// Takes one whole command off the front of `in`: true with its parts, false while it is incomplete.
    static bool take_command(std::string& in, std::vector<std::string>& parts) {
        parts.clear();
        std::size_t at = 0;
        auto line = [&](char kind, std::size_t& n) {
            std::size_t end = in.find("\r\n", at);
            if (end == std::string::npos || in[at] != kind)
                return false;
            n = std::stoul(in.substr(at + 1, end - at - 1));
            at = end + 2;
            return true;
        };
        std::size_t count = 0;
        if (!line('*', count))
            return false;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t size = 0;
            if (!line('$', size) || in.size() < at + size + 2)
                return false;
            parts.push_back(in.substr(at, size));
            at += size + 2;
        }
        in.erase(0, at);
        return true;
    }

    void serve(int fd) {
        std::string in;
        char buffer[65536];
        std::vector<std::string> parts;
        for (;;) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            in.append(buffer, static_cast<std::size_t>(n));
            while (take_command(in, parts)) {
                if (mode_ == Mode::silent)
                    continue;
                if (std::find(parts.begin(), parts.end(), redis_scripts::kBudgetKey) != parts.end()) {
                    test::write_all(fd, ":1\r\n");
                    continue;
                }
                bool large = false;
                for (const std::string& part : parts)
                    large = large || part.find("large") != std::string::npos;
                if (!large) {
                    test::write_all(fd, "$5\r\nsmall\r\n");
                    continue;
                }
                const std::string body(kLarge, 'L');
                test::write_all(fd, "$" + std::to_string(kLarge) + "\r\n" + body.substr(0, 256 * 1024));
                ++large_begun_;
                std::unique_lock lock(mutex_);
                released_.wait(lock, [&] { return released || stopping_; });
                lock.unlock();
                test::write_all(fd, body.substr(256 * 1024) + "\r\n");
            }
        }
    }

    const Mode mode_;
    test::LoopbackListener listener_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool released = false;
    std::atomic<bool> stopping_{false};
    std::atomic<int> large_begun_{0};
    std::vector<int> fds_;
    std::vector<std::thread> servers_;
    std::thread acceptor_;
};

/// Completions of store operations, counted by outcome.
struct Outcomes {
    std::mutex mutex;
    std::vector<StoreReply> replies;
    StoreDone add() {
        return [this](StoreReply&& reply) {
            std::lock_guard lock(mutex);
            replies.push_back(std::move(reply));
        };
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return replies.size();
    }
    std::size_t count(StoreStatus status) {
        std::lock_guard lock(mutex);
        return static_cast<std::size_t>(std::count_if(
            replies.begin(), replies.end(), [&](const StoreReply& r) { return r.status == status; }));
    }
};

// A Redis that takes commands and never answers: every operation out fails (unavailable) once the command
// time-out has passed, and the connection is made again for the next ones.
TEST(RedisTransport, ARedisThatNeverAnswersFailsTheOperationsOutOnIt) {
    FakeRedis fake(FakeRedis::Mode::silent);
    Outcomes outcomes;
    RedisStore store(fake.address());
    for (int i = 0; i < 20; ++i)
        store.start_read(DataFile{"b1battle", 2}, outcomes.add());
    ASSERT_TRUE(eventually([&] { return outcomes.count() == 20; }));
    EXPECT_EQ(outcomes.count(StoreStatus::unavailable), 20u);

    std::string text;
    EXPECT_EQ(store.read(DataFile{"b1battle", 2}, text), StoreStatus::unavailable) << "the blocking form too";
}

// Through a real server: a script whose store never answers gets 503, not a connection left hanging.
TEST(RedisTransport, AServerOnARedisThatNeverAnswersGives503) {
    FakeRedis fake(FakeRedis::Mode::silent);
    kb::test::TempDir dir;
    dir.write("root/A_armorix/0_level.txt", "35-20\n");
    kb::test::ServerProcess server(dir.file("root"), {"--redis", fake.address_text()});
    kb::test::RawReply reply = kb::test::raw_get(server.port(), "/bomber_file/b1.txt");
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(kb::test::raw_get(server.port(), "/A_armorix/0_level.txt").status, 200);
}

// While a large reply arrives on one connection, a small command goes on another and is answered first.
TEST(RedisTransport, ASmallReplyDoesNotWaitBehindALargeOne) {
    FakeRedis fake(FakeRedis::Mode::scripted);
    std::atomic<bool> large_done{false};
    std::size_t large_size = 0;
    Outcomes small;
    RedisStore store(fake.address(), {}, {}, 2);
    store.start_read(DataFile{"b1large", 3}, [&](StoreReply&& reply) {
        large_size = reply.text.size();
        large_done = true;
    });
    ASSERT_TRUE(eventually([&] { return fake.large_begun() == 1; }));
    // A small read sent before the large reply's first bytes are in waits behind it; the ones after do not.
    for (int i = 0; i < 500 && small.count(StoreStatus::ok) == 0; ++i) {
        store.start_read(DataFile{"b1small", 3}, small.add());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(small.count(StoreStatus::ok), 0u) << "a small read came back while the large one was held";
    EXPECT_FALSE(large_done.load());
    fake.release();
    ASSERT_TRUE(eventually([&] { return large_done.load(); }));
    EXPECT_EQ(large_size, FakeRedis::kLarge);
    ASSERT_TRUE(
        eventually([&] { return small.count() == small.count(StoreStatus::ok) && small.count() > 0; }));
}

// Commands sent without waiting, from several threads at once, each get their own reply, in the order each
// thread sent them.
TEST(RedisTransport, ManyCommandsInFlightCompleteInOrder) {
    if (!kb::test::RedisProcess::available())
        GTEST_SKIP() << kb::test::RedisProcess::missing_reason();
    kb::test::RedisProcess redis;
    constexpr int kThreads = 4, kEach = 500;
    std::mutex mutex;
    std::vector<std::vector<long long>> got(kThreads);
    std::atomic<int> done{0};
    {
        RedisPipeline pipeline(*RedisAddress::parse(redis.address()));
        std::vector<std::thread> senders;
        for (int t = 0; t < kThreads; ++t) {
            senders.emplace_back([&, t] {
                const std::string command = resp({"INCR", "counter:" + std::to_string(t)});
                for (int i = 0; i < kEach; ++i) {
                    pipeline.send(command, [&, t](redisReply* reply) {
                        std::lock_guard lock(mutex);
                        got[t].push_back(reply && reply->type == REDIS_REPLY_INTEGER ? reply->integer : -1);
                        ++done;
                    });
                }
            });
        }
        for (auto& sender : senders)
            sender.join();
        ASSERT_TRUE(eventually([&] { return done.load() == kThreads * kEach; }));
        EXPECT_GT(pipeline.round_trips(), 0u);
    }
    for (int t = 0; t < kThreads; ++t) {
        std::vector<long long> expected(kEach);
        for (int i = 0; i < kEach; ++i)
            expected[static_cast<std::size_t>(i)] = i + 1;
        EXPECT_EQ(got[static_cast<std::size_t>(t)], expected) << "thread " << t;
    }
}

/// Sends `command` on `pipeline` and waits (bounded) for its reply: its integer, or -1 for a null or other
/// reply; -2 when no reply came.
long long integer_of(RedisPipeline& pipeline, const std::string& command) {
    std::atomic<long long> got{-2};
    pipeline.send(command, [&](redisReply* reply) {
        got = reply && reply->type == REDIS_REPLY_INTEGER ? reply->integer : -1;
    });
    eventually([&] { return got.load() != -2; });
    return got.load();
}

// Where replicas must hold each write, the replies of a write's commands wait for its WAIT: a Redis with no
// replica counts too few, so every command (sent alone or gathered with others from several threads) is
// handed on as null, though it ran. Asked for no replica, nothing waits.
TEST(RedisTransport, RepliesOfAWriteWaitForItsReplicasAndFailWhenTooFewHoldIt) {
    if (!kb::test::RedisProcess::available())
        GTEST_SKIP() << kb::test::RedisProcess::missing_reason();
    kb::test::RedisProcess redis;
    const RedisAddress address = *RedisAddress::parse(redis.address());
    std::atomic<int> wanted{1};
    RedisPipeline waiting(address, BatchWait{[&] { return wanted.load(); }, 20});
    RedisPipeline plain(address);
    constexpr int kThreads = 4, kEach = 100;
    std::atomic<int> answered{0}, nulls{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                waiting.send(resp({"INCR", "waited"}), [&](redisReply* reply) {
                    nulls += reply ? 0 : 1;
                    ++answered;
                });
            }
        });
    }
    for (auto& sender : senders)
        sender.join();
    ASSERT_TRUE(eventually([&] { return answered.load() == kThreads * kEach; }));
    EXPECT_EQ(nulls.load(), kThreads * kEach) << "no reply was handed on before its WAIT's";
    EXPECT_EQ(integer_of(plain, resp({"INCR", "waited"})), kThreads * kEach + 1) << "every command ran";
    wanted = 0;
    EXPECT_EQ(integer_of(waiting, resp({"INCR", "waited"})), kThreads * kEach + 2);
}

// ASKING goes right before its command, and the command's completion gets the command's own reply (on one
// Redis, not a cluster's node, ASKING is refused and that refusal goes to nobody).
TEST(RedisTransport, AskingGoesBeforeItsCommandAndItsReplyToNobody) {
    if (!kb::test::RedisProcess::available())
        GTEST_SKIP() << kb::test::RedisProcess::missing_reason();
    kb::test::RedisProcess redis;
    RedisPipeline pipeline(*RedisAddress::parse(redis.address()));
    std::mutex mutex;
    std::vector<long long> got;
    for (int i = 0; i < 50; ++i) {
        auto note = [&](redisReply* reply) {
            std::lock_guard lock(mutex);
            got.push_back(reply && reply->type == REDIS_REPLY_INTEGER ? reply->integer : -1);
        };
        if (i % 2 == 0)
            pipeline.send_asking(resp({"INCR", "asked"}), note);
        else
            pipeline.send(resp({"INCR", "asked"}), note);
    }
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return got.size() == 50;
    }));
    std::vector<long long> expected(50);
    for (int i = 0; i < 50; ++i)
        expected[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(got, expected);
}

// A store that goes with operations out completes every one of them (unavailable) before it is gone.
TEST(RedisTransport, AStoreStoppedWithOperationsOutCompletesThemAll) {
    FakeRedis fake(FakeRedis::Mode::silent);
    Outcomes outcomes;
    auto store = std::make_unique<RedisStore>(fake.address());
    for (int i = 0; i < 50; ++i)
        store->start_append(DataFile{"b1battle", 3}, "+1", std::nullopt, outcomes.add());
    store.reset();
    EXPECT_EQ(outcomes.count(), 50u);
    EXPECT_EQ(outcomes.count(StoreStatus::unavailable), 50u);
}

// A server stopped while its scripts wait on the store: each waiting request is answered 503, and the
// scripts go only once the store has completed what they started.
TEST(RedisTransport, StoppingTheServerAnswersTheRequestsWaitingOnTheStore) {
    FakeRedis fake(FakeRedis::Mode::silent);
    RedisStore store(fake.address());
    BattlePrefixes prefixes("a secret of the right length for the prefixes");
    ServerOptions options;
    options.port = 0;
    HttpServer server(options);
    auto scripts = std::make_unique<BattleScripts>(store, prefixes);
    scripts->add_to(server);
    ASSERT_TRUE(server.start());
    constexpr int kClients = 8;
    std::vector<int> statuses(kClients, -1);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            statuses[static_cast<std::size_t>(c)] =
                kb::test::raw_get(server.port(), "/bomber_file/b1.txt").status;
        });
    // Held until the store answers; stopped before the store's time-out, or after it: 503 either way.
    eventually([&] { return server.requests_held() == kClients; });
    server.stop();
    for (auto& client : clients)
        client.join();
    for (int status : statuses)
        EXPECT_EQ(status, 503);
    scripts.reset();
}

TEST(RolesCacheTest, KeepsKnownRolesForAFewSecondsAndNoMore) {
    RolesCache cache;
    const auto now = RolesCache::Clock::now();
    EXPECT_FALSE(cache.find("b1one", now));
    cache.keep("b1one", BattleRoles{"dev-a", "dev-b"}, now);
    auto found = cache.find("b1one", now + RolesCache::kKeep / 2);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->player_1, "dev-a");
    EXPECT_EQ(found->player_2, "dev-b");
    EXPECT_FALSE(cache.find("b1one", now + RolesCache::kKeep)) << "looked up in the store again";
    EXPECT_FALSE(cache.find("b1two", now));
    for (std::size_t i = 0; i <= RolesCache::kCapacity; ++i)
        cache.keep("b1many" + std::to_string(i), BattleRoles{"x", "y"}, now);
    EXPECT_TRUE(cache.find("b1many" + std::to_string(RolesCache::kCapacity), now))
        << "the newest is kept when full";
}

}  // namespace
}  // namespace kb::server

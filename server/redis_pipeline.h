#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "battle_store.h"
#include "redis_address.h"

struct redisContext;
struct redisReply;

namespace kb::server {

/// Where replicas must hold a batch's writes before it is answered (a cluster's master): each batch is
/// followed by "WAIT n T", n from `replicas` when the batch goes out (0: no WAIT); a batch whose WAIT counts
/// fewer replicas within T answers every call with null, as a lost connection would.
struct BatchWait {
    std::function<int()> replicas;
    int timeout_ms = 0;
};

/// One connection to Redis shared by every thread of a server, with commands pipelined: the calls that
/// arrive while a batch is on its way go out together in the next one, in one write, and their replies come
/// back in one read. Redis then wakes and answers once per batch, not once per command, which is what limits
/// it when many servers each send one command at a time.
class RedisPipeline {
  public:
    explicit RedisPipeline(RedisAddress address, BatchWait wait = {});
    /// Fails the calls still waiting and stops the connection's thread.
    ~RedisPipeline();
    RedisPipeline(const RedisPipeline&) = delete;
    RedisPipeline& operator=(const RedisPipeline&) = delete;

    /// Sends one command (a RESP-encoded request) and waits for its reply, which the caller frees with
    /// `freeReplyObject`. Null when Redis cannot be reached or the connection broke before the reply: the
    /// command may or may not have run. While Redis is down, calls fail at once and the connection is tried
    /// again a little later. Safe from any number of threads.
    redisReply* call(std::string command);
    /// Batches sent to Redis and answered (or broken off) so far: one round trip each.
    std::uint64_t round_trips() const { return round_trips_.load(std::memory_order_relaxed); }

  private:
    struct Call {
        std::string command;
        redisReply* reply = nullptr;
        // A plain futex wait: the standard atomic wait spins and yields first, which costs more than it
        // saves when the reply is a Redis round trip away.
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
    };

    void run();
    /// Connects unless connected or inside the pause after a failure; true when connected.
    bool connect();
    /// Sends `batch` and collects its replies; on a broken connection the rest get none.
    void exchange(std::deque<Call*>& batch);
    static void finish(Call& call, redisReply* reply);

    /// Sends the batch, then its WAIT, and answers the calls once the WAIT is.
    void exchange_waited(std::deque<Call*>& batch, int replicas);
    /// Drops the connection after a failure; the next batch connects again after a pause.
    void drop_connection();

    const RedisAddress address_;
    const BatchWait wait_;
    redisContext* context_ = nullptr;  ///< owned by the connection's thread
    Millis retry_at_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Call*> waiting_;
    bool stopping_ = false;
    std::atomic<std::uint64_t> round_trips_{0};
    std::thread thread_;
};

}  // namespace kb::server

#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "battle_store.h"
#include "redis_address.h"

struct redisContext;
struct redisReader;
struct redisReply;

namespace kb::server {

/// Where replicas must hold what a command wrote before its reply is handed on (a cluster's master): each
/// write of commands to Redis is followed by "WAIT n T", n from `replicas` at the time of the write (0: no
/// WAIT), and the commands sent while a WAIT is out gather for the next write. The replies of a write's
/// commands are held until its WAIT's; when that counts fewer than n replicas within T, every one of them is
/// handed on as null, as a lost connection would be.
struct BatchWait {
    std::function<int()> replicas;
    int timeout_ms = 0;
};

/// One connection to Redis shared by every thread of a server, with commands pipelined: a command is written
/// the moment it is sent, by the sending thread, however many are out already, and the connection's own
/// thread reads the replies as they come and hands each to its command's completion as soon as it has parsed
/// it. No thread waits for a reply, and Redis reads and answers whatever has arrived in one go.
///
/// The connection is made and, after a failure, made again (a little later) by its own thread; while it is
/// down a command fails at once.
class RedisPipeline {
  public:
    /// Gets the reply (valid during the call only) or null when Redis could not be reached or the connection
    /// broke before the reply: the command may or may not have run. Runs on the connection's thread, or at
    /// once on the sender's when the command cannot be sent; it must not block.
    using Done = std::function<void(redisReply* reply)>;

    /// Connects once before returning (a store made against a running Redis serves at once). `wait`: the
    /// replicas each write waits for (none by default).
    explicit RedisPipeline(RedisAddress address, BatchWait wait = {});
    /// Fails the commands still out and stops the connection's thread.
    ~RedisPipeline();
    RedisPipeline(const RedisPipeline&) = delete;
    RedisPipeline& operator=(const RedisPipeline&) = delete;

    /// Sends one command (a RESP-encoded request); `done` gets its reply. A reply that has not begun to
    /// arrive within the command time-out breaks the connection. Safe from any number of threads.
    void send(const std::string& command, Done done);
    /// Sends ASKING and `command` right after it, with nothing between them on the connection (as a slot
    /// being moved between cluster nodes needs); `done` gets the command's reply.
    void send_asking(const std::string& command, Done done);
    /// Writes to Redis so far: one round trip each (several go out before the first is answered).
    std::uint64_t round_trips() const { return round_trips_.load(std::memory_order_relaxed); }
    /// Commands sent and not yet answered.
    std::size_t in_flight() const { return in_flight_count_.load(std::memory_order_relaxed); }
    /// True while the connection is up (a command sent while it is down fails at once).
    bool up() const { return up_.load(std::memory_order_relaxed); }
    /// True while a large reply is arriving: a command sent now would wait behind it.
    bool receiving_large() const { return receiving_large_.load(std::memory_order_relaxed); }

  private:
    /// A command out, or a reply nobody waits for.
    struct Out {
        Done done;               ///< empty for ASKING's reply and a WAIT's
        bool held = false;       ///< its reply waits for the WAIT after it
        int wait_replicas = -1;  ///< a WAIT's: the replicas it asks for
    };
    /// A reply parsed and kept until the WAIT after it is answered.
    struct Held {
        Done done;
        redisReply* reply;
        bool waits;  ///< handed on as null when the WAIT counts too few replicas
    };

    void enqueue(const std::string& command, Done done, bool asking);
    /// Appends a WAIT for `replicas` to `data` and its entry to the commands out (under the lock).
    void add_wait_locked(std::string& data, int replicas);
    void run();
    /// Makes the connection; true when it is up.
    bool connect();
    /// Reads what has arrived and completes the commands whose replies are whole; false when the connection
    /// broke.
    bool receive(int fd);
    /// Writes `data` (under the lock); on failure the connection's thread drops the connection.
    void write_locked(const std::string& data);
    /// Closes the connection and fails every command out on it.
    void drop();
    void fail_all(std::deque<Out>& out, std::vector<Held>& held);

    const RedisAddress address_;
    const BatchWait wait_;
    const Millis timeout_ms_;  ///< the no-reply time-out, a WAIT's time included
    std::mutex mutex_;         ///< guards the connection, the commands out and the writes
    std::condition_variable wake_;
    redisContext* context_ = nullptr;  ///< closed only by the connection's thread
    redisReader* reader_ = nullptr;    ///< used only by the connection's thread
    std::deque<Out> out_;              ///< the commands out, in the order they are written
    /// Replies parsed that wait for the WAIT after them; used only by the connection's thread.
    std::vector<Held> held_;
    /// While the connection's thread hands out replies, the commands sent meanwhile (many are the next step
    /// of a request just answered) gather here, in order, and go out in one write after.
    bool corked_ = false;
    std::string gathered_;
    int gathered_wait_ = 0;  ///< the replicas the gathered commands' WAIT asks for
    /// A WAIT is out: the commands sent meanwhile gather too, and go (with a WAIT of their own) once it is
    /// answered, so one WAIT at a time stands for everything written before it.
    bool waiting_ = false;
    Millis deadline_ = 0;  ///< by when the next reply byte is due while commands are out (steady clock)
    bool broken_ = false;  ///< a write failed: the connection's thread drops it
    bool stopping_ = false;
    std::vector<char> buffer_;
    std::size_t since_reply_ = 0;  ///< bytes received since a reply was last whole
    std::atomic<std::size_t> in_flight_count_{0};
    std::atomic<bool> receiving_large_{false};
    std::atomic<bool> up_{false};
    std::atomic<std::uint64_t> round_trips_{0};
    std::thread thread_;
};

}  // namespace kb::server

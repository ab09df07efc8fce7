#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace kb::server {

/// Deadlines for the parts of a request a client sends. The library's idle time-out restarts on every
/// byte, so a client that sends one byte every few seconds would hold its connection for ever; the guard
/// closes a connection whose header block or body is not complete within its deadline, whatever trickles in.
///
/// The server opens a `Watch` for each connection, moves it through the phases, and closes it when the
/// library closes the connection. One watcher thread checks every watch a few times a second.
class ConnectionGuard {
  public:
    using Clock = std::chrono::steady_clock;

    /// One connection's current deadline. Phase changes are lock-free (they run on every request).
    class Watch {
      public:
        explicit Watch(int fd) : fd_(fd) {}
        /// The connection waits for a request's header block: on opening and after each answer.
        void awaiting_headers(const ConnectionGuard& guard);
        /// The header block is in; the body, if any, must follow within the body deadline.
        void awaiting_body(const ConnectionGuard& guard);
        /// An answer is on its way: only the library's idle time-out applies.
        void answering() { deadline_.store(kNone, std::memory_order_relaxed); }

      private:
        friend class ConnectionGuard;
        static constexpr std::int64_t kNone = INT64_MAX;
        const int fd_;
        std::atomic<std::int64_t> deadline_{kNone};  ///< steady-clock milliseconds
    };

    /// Deadlines in milliseconds, each counted from the start of its phase.
    ConnectionGuard(std::int64_t header_deadline_ms, std::int64_t body_deadline_ms);
    ~ConnectionGuard();
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;

    /// Starts watching a newly accepted connection on socket `fd`; it awaits its headers. The watch is
    /// the guard's until `close`.
    Watch* open(int fd);
    /// Stops watching; call before the socket is closed. Deletes the watch.
    void close(Watch* watch);

    /// Connections cut so far for missing a deadline.
    std::uint64_t cut() const { return cut_.load(); }
    /// Connections watched now: every open one.
    std::size_t watched();

  private:
    static std::int64_t now_ms();
    void run();

    const std::int64_t header_deadline_ms_;
    const std::int64_t body_deadline_ms_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::unordered_set<Watch*> watches_;
    std::atomic<std::uint64_t> cut_{0};
    std::thread watcher_;
};

}  // namespace kb::server

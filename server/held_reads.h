#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "http_server.h"

namespace kb::server {

/// How many reads may be held at once.
struct HoldLimits {
    /// Held reads per server: each keeps a connection open, so this bounds what a flood of them costs.
    std::size_t per_server = 8192;
    /// Held reads per client address: a device holds up to four, and a few dozen may share an address.
    std::size_t per_client = 64;
};

/// Reads held until the file they read changes or their time is up, with no thread waiting on any of them:
/// each is a pending reply, looked at again when its file changes (`changed`) and once more, for its last
/// answer, when its time is up.
class HeldReads {
  public:
    /// Looks at a held read's file: its answer, or nothing to go on holding. With `last` (its time is up)
    /// it must answer.
    using Check = std::function<std::optional<Response>(bool last)>;
    /// Runs a job that calls checks, off the thread that learnt of a change (see `HttpServer::run_job`).
    using Runner = std::function<void(std::function<void()>)>;

    HeldReads(HoldLimits limits, Runner run);
    /// Ends every read still held.
    ~HeldReads();
    HeldReads(const HeldReads&) = delete;
    HeldReads& operator=(const HeldReads&) = delete;

    /// Answers `request`, a read of `file`, by `check`: the answer to send now, or nothing when the request
    /// is held (for up to `wait` ms). Past a cap it is not held: it gets `check`'s last answer at once. A
    /// read of `owner` (a device; empty for none) ends that owner's earlier read of the file still held,
    /// which gets `ended` (as does every held read when the server stops).
    std::optional<Response> answer(const Request& request, const std::string& file, const std::string& owner,
                                   std::chrono::milliseconds wait, Check check, const Response& ended);
    /// Wakes the reads held on `file`. Safe from any thread; does not block on a store.
    void changed(const std::string& file);
    /// Reads held now.
    std::size_t held() const;

  private:
    using Clock = std::chrono::steady_clock;
    enum class State { checking, waiting, done };
    struct Waiter;
    using Waiters = std::multimap<std::string, std::shared_ptr<Waiter>>;
    using Deadlines = std::multimap<Clock::time_point, std::shared_ptr<Waiter>>;

    /// Runs `waiter`'s check (it is `checking`) until it answers or may wait; the answer to send from here,
    /// if any. `hold` makes its pending reply when it is about to wait without one.
    std::optional<Response> settle(const std::shared_ptr<Waiter>& waiter,
                                   const std::function<std::shared_ptr<PendingReply>()>& hold);
    /// `settle` on a runner's thread, sending the answer through the pending reply.
    void resume(const std::shared_ptr<Waiter>& waiter);
    /// Ends `waiter` (under the lock); its pending reply, to be given `ended` outside it.
    std::shared_ptr<PendingReply> end(Waiter& waiter);
    void forget(Waiter& waiter);
    /// Hands `resume` of each of `waiters` to the runner.
    void resume_all(const std::vector<std::shared_ptr<Waiter>>& waiters);
    void expire_loop();

    const HoldLimits limits_;
    const Runner run_;
    mutable std::mutex mutex_;
    std::condition_variable timer_wake_;
    Waiters by_file_;
    Deadlines deadlines_;
    std::unordered_map<std::string, std::size_t> per_client_;
    std::atomic<std::size_t> held_{0};  ///< changed under the lock; read without it to skip an idle wake
    std::size_t jobs_ = 0;              ///< `resume` jobs given to the runner and not yet done
    std::condition_variable jobs_done_;
    bool stopping_ = false;
    std::thread timer_;
};

}  // namespace kb::server

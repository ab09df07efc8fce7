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
#include "late_answer.h"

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
    /// Takes a check's outcome: the read's answer, or nothing to go on holding. From any thread.
    using Verdict = std::function<void(std::optional<Response>)>;
    /// Looks at a held read's file and gives `verdict` the outcome, at once or later (a store across the
    /// network). With `last` (its time is up) it must answer.
    using Check = std::function<void(bool last, Verdict verdict)>;
    /// Runs a job that calls checks, off the thread that learnt of a change (see `HttpServer::run_job`).
    using Runner = std::function<void(std::function<void()>)>;

    HeldReads(HoldLimits limits, Runner run);
    /// Ends every read still held.
    ~HeldReads();
    HeldReads(const HeldReads&) = delete;
    HeldReads& operator=(const HeldReads&) = delete;

    /// Answers a read of `file` by `client` through `answer`, by `check`, holding it for up to `wait` ms
    /// while the check finds nothing new. Past a cap, or when `holdable` is false, it is not held: it gets
    /// `check`'s last answer at once. A read of `owner` (a device; empty for none) ends that owner's earlier
    /// read of the file still held, which gets `ended` (as does every held read when the server stops).
    void answer(const std::shared_ptr<LateAnswer>& answer, bool holdable, const std::string& client,
                const std::string& file, const std::string& owner, std::chrono::milliseconds wait,
                Check check, const Response& ended);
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

    /// Starts `waiter`'s check (it is `checking`; counted in `jobs_`); `judged` takes the outcome.
    void settle(const std::shared_ptr<Waiter>& waiter);
    /// A check's outcome: answers `waiter`, checks again, or lets it wait.
    void judged(const std::shared_ptr<Waiter>& waiter, std::optional<Response> result);
    /// Ends `waiter` (under the lock); its answer, to be given `ended` outside it.
    std::shared_ptr<LateAnswer> end(Waiter& waiter);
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
    std::size_t jobs_ = 0;              ///< checks started (or handed to the runner) and not yet judged
    std::condition_variable jobs_done_;
    bool stopping_ = false;
    std::thread timer_;
};

}  // namespace kb::server

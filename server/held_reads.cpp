/*
 * Holds reads as `Waiter` records instead of blocked threads. `answer` ends the owner's earlier
 * read, registers the new one by file and by deadline, and starts its first check; `judged` then
 * sends the result, checks again or parks the read. `changed` and the timer thread move parked
 * reads back to checking and hand them to the runner. One mutex guards the maps, counts and waiter
 * states, while checks and replies run outside it.
 */
#include "held_reads.h"

namespace kb::server {

// Shared by the two maps and the callbacks of a running check, so it outlives its removal from the
// maps. The state lets one check at a time run for a waiter.
struct HeldReads::Waiter {
    std::string file, owner, client;
    Check check;
    Response ended;
    std::shared_ptr<LateAnswer> answer;
    State state = State::checking;
    bool dirty = false;    ///< its file changed while its check ran
    bool expired = false;  ///< its time is up
    Waiters::iterator in_file;
    Deadlines::iterator in_deadlines;
    bool timed = true;  ///< `in_deadlines` is valid
};

HeldReads::HeldReads(HoldLimits limits, Runner run) : limits_(limits), run_(std::move(run)) {
    timer_ = std::thread([this] { expire_loop(); });
}

HeldReads::~HeldReads() {
    std::vector<std::pair<std::shared_ptr<LateAnswer>, Response>> ended;
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        // Copied first, because `end` erases from `by_file_` and would invalidate the iterator of
        // a loop over it.
        std::vector<std::shared_ptr<Waiter>> all;
        for (auto& [file, waiter] : by_file_)
            all.push_back(waiter);
        for (auto& waiter : all) {
            if (auto answer = end(*waiter))
                ended.emplace_back(std::move(answer), waiter->ended);
        }
    }
    for (auto& [answer, response] : ended)
        answer->give(std::move(response));
    {
        // The checks still out judge ended waiters: they touch nothing but this object's lock.
        std::unique_lock lock(mutex_);
        jobs_done_.wait(lock, [&] { return jobs_ == 0; });
    }
    timer_wake_.notify_all();
    timer_.join();
}

std::size_t HeldReads::held() const {
    return held_.load();
}

void HeldReads::answer(const std::shared_ptr<LateAnswer>& answer, bool holdable, const std::string& client,
                       const std::string& file, const std::string& owner, std::chrono::milliseconds wait,
                       Check check, const Response& ended) {
    auto waiter = std::make_shared<Waiter>();
    waiter->file = file;
    waiter->owner = owner;
    waiter->client = client;
    waiter->check = std::move(check);
    waiter->ended = ended;
    waiter->answer = answer;
    std::shared_ptr<LateAnswer> earlier;
    Response earlier_ended;
    bool over = !holdable;
    {
        std::lock_guard lock(mutex_);
        if (!owner.empty()) {
            auto [from, to] = by_file_.equal_range(file);
            auto same =
                std::find_if(from, to, [&](const auto& entry) { return entry.second->owner == owner; });
            if (same != to) {
                // Its client has given up on it (that is why it reads again): it ends, unread.
                std::shared_ptr<Waiter> old = same->second;
                earlier = end(*old);
                earlier_ended = old->ended;
            }
        }
        // Looked up after the owner's earlier read has ended, so that its place is free again:
        // with 64 held for this client, that one included, the count here is 63 and the new read
        // fits. The lookup creates a zero entry, which a refusal erases.
        std::size_t& of_client = per_client_[waiter->client];
        over = over || stopping_ || held_ >= limits_.per_server || of_client >= limits_.per_client;
        if (over) {
            if (of_client == 0)
                per_client_.erase(waiter->client);
        } else {
            ++of_client;
            ++held_;
            ++jobs_;
            waiter->in_file = by_file_.emplace(file, waiter);
            waiter->in_deadlines = deadlines_.emplace(Clock::now() + wait, waiter);
            // The timer sleeps until the earliest deadline, so it needs waking only when this one
            // comes first.
            if (waiter->in_deadlines == deadlines_.begin())
                timer_wake_.notify_all();
        }
    }
    if (earlier)
        earlier->give(std::move(earlier_ended));
    if (over) {
        // This check is not counted in `jobs_`, so its callback captures the reply alone and not
        // this object.
        waiter->check(true, [answer](std::optional<Response> result) {
            if (result)
                answer->give(std::move(*result));
        });
        return;
    }
    settle(waiter);
}

void HeldReads::settle(const std::shared_ptr<Waiter>& waiter) {
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        last = waiter->expired;
        // Cleared before the check looks at the file: a change from here on sets it again, and
        // `judged` then repeats the check.
        waiter->dirty = false;
    }
    waiter->check(last,
                  [this, waiter](std::optional<Response> result) { judged(waiter, std::move(result)); });
}

void HeldReads::judged(const std::shared_ptr<Waiter>& waiter, std::optional<Response> result) {
    bool again = false;
    {
        std::lock_guard lock(mutex_);
        if (waiter->state == State::done) {
            // Ended meanwhile: whoever ended it gave its answer.
            result.reset();
        } else if (result) {
            waiter->state = State::done;
            forget(*waiter);
        } else if (waiter->dirty || waiter->expired) {
            // Once set, `expired` stays set, so the repeat runs with `last`; a check that gave
            // nothing even then would be repeated again.
            again = true;
        } else {
            waiter->state = State::waiting;
        }
        // Notified under the lock, since the destructor may go on once the count is zero; on that
        // path the code below touches only the waiter.
        if (!again && --jobs_ == 0)
            jobs_done_.notify_all();
    }
    if (again) {
        settle(waiter);
        return;
    }
    if (result)
        waiter->answer->give(std::move(*result));
}

void HeldReads::resume_all(const std::vector<std::shared_ptr<Waiter>>& waiters) {
    // The lock must be free here: the runner may run the job on this thread, and `settle` takes
    // the mutex.
    for (const auto& waiter : waiters) {
        run_([this, waiter] { settle(waiter); });
    }
}

std::shared_ptr<LateAnswer> HeldReads::end(Waiter& waiter) {
    if (waiter.state == State::done)
        return nullptr;
    waiter.state = State::done;
    forget(waiter);
    return waiter.answer;
}

void HeldReads::forget(Waiter& waiter) {
    by_file_.erase(waiter.in_file);
    // The timer erases due entries itself, so the iterator is used only while `timed` says it
    // still points at one.
    if (waiter.timed)
        deadlines_.erase(waiter.in_deadlines);
    waiter.timed = false;
    --held_;
    auto client = per_client_.find(waiter.client);
    if (client != per_client_.end() && --client->second == 0)
        per_client_.erase(client);
}

void HeldReads::changed(const std::string& file) {
    if (held_.load() == 0)
        return;
    std::vector<std::shared_ptr<Waiter>> woken;
    {
        std::lock_guard lock(mutex_);
        auto [from, to] = by_file_.equal_range(file);
        for (auto it = from; it != to; ++it) {
            Waiter& waiter = *it->second;
            if (waiter.state == State::waiting) {
                waiter.state = State::checking;
                woken.push_back(it->second);
            } else if (waiter.state == State::checking) {
                // The running check may have read the old content, so it is repeated instead of a
                // second one starting beside it.
                waiter.dirty = true;
            }
        }
        jobs_ += woken.size();
    }
    resume_all(woken);
}

void HeldReads::expire_loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (deadlines_.empty()) {
            timer_wake_.wait(lock);
            continue;
        }
        // A copy: the waiter may go while the lock is released.
        const Clock::time_point next = deadlines_.begin()->first;
        Clock::time_point now = Clock::now();
        if (now < next) {
            timer_wake_.wait_until(lock, next);
            continue;
        }
        std::vector<std::shared_ptr<Waiter>> due;
        while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
            std::shared_ptr<Waiter> waiter = deadlines_.begin()->second;
            deadlines_.erase(deadlines_.begin());
            waiter->timed = false;
            waiter->expired = true;
            // A waiter whose check is running just keeps the flag, and `judged` starts its last
            // check.
            if (waiter->state == State::waiting) {
                waiter->state = State::checking;
                due.push_back(std::move(waiter));
            }
        }
        // Counted before the lock goes, so the destructor also waits for jobs the runner has not
        // started yet.
        jobs_ += due.size();
        lock.unlock();
        resume_all(due);
        lock.lock();
    }
}

}  // namespace kb::server

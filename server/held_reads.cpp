#include "held_reads.h"

#include "pending_reply.h"

namespace kb::server {

struct HeldReads::Waiter {
    std::string file, owner, client;
    Check check;
    Response ended;
    std::shared_ptr<PendingReply> pending;  ///< made when it first waits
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
    std::vector<std::pair<std::shared_ptr<PendingReply>, Response>> ended;
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        std::vector<std::shared_ptr<Waiter>> all;
        for (auto& [file, waiter] : by_file_)
            all.push_back(waiter);
        for (auto& waiter : all) {
            if (auto pending = end(*waiter))
                ended.emplace_back(std::move(pending), waiter->ended);
        }
        jobs_done_.wait(lock, [&] { return jobs_ == 0; });
    }
    timer_wake_.notify_all();
    timer_.join();
    for (auto& [pending, response] : ended)
        pending->answer(std::move(response));
}

std::size_t HeldReads::held() const {
    return held_.load();
}

std::optional<Response> HeldReads::answer(const Request& request, const std::string& file,
                                          const std::string& owner, std::chrono::milliseconds wait,
                                          Check check, const Response& ended) {
    auto waiter = std::make_shared<Waiter>();
    waiter->file = file;
    waiter->owner = owner;
    waiter->client = request.client;
    waiter->check = std::move(check);
    waiter->ended = ended;
    std::shared_ptr<PendingReply> earlier;
    Response earlier_ended;
    bool over = !request.hold;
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
        std::size_t& of_client = per_client_[waiter->client];
        over = over || stopping_ || held_ >= limits_.per_server || of_client >= limits_.per_client;
        if (over) {
            if (of_client == 0)
                per_client_.erase(waiter->client);
        } else {
            ++of_client;
            ++held_;
            waiter->in_file = by_file_.emplace(file, waiter);
            waiter->in_deadlines = deadlines_.emplace(Clock::now() + wait, waiter);
            if (waiter->in_deadlines == deadlines_.begin())
                timer_wake_.notify_all();
        }
    }
    if (earlier)
        earlier->answer(std::move(earlier_ended));
    if (over)
        return waiter->check(true);
    return settle(waiter, [&] { return request.hold(ended); });
}

std::optional<Response> HeldReads::settle(const std::shared_ptr<Waiter>& waiter,
                                          const std::function<std::shared_ptr<PendingReply>()>& hold) {
    for (;;) {
        bool last = false;
        {
            std::lock_guard lock(mutex_);
            last = waiter->expired;
            waiter->dirty = false;
        }
        std::optional<Response> result = waiter->check(last);
        std::lock_guard lock(mutex_);
        if (waiter->state == State::done) {
            // Ended meanwhile: through its pending reply if it has one, else by its maker's hand.
            if (waiter->pending)
                return std::nullopt;
            return waiter->ended;
        }
        if (result) {
            waiter->state = State::done;
            forget(*waiter);
            return result;
        }
        if (waiter->dirty || waiter->expired)
            continue;
        if (!waiter->pending)
            waiter->pending = hold();
        waiter->state = State::waiting;
        return std::nullopt;
    }
}

void HeldReads::resume(const std::shared_ptr<Waiter>& waiter) {
    if (std::optional<Response> response = settle(waiter, {}))
        waiter->pending->answer(std::move(*response));
}

void HeldReads::resume_all(const std::vector<std::shared_ptr<Waiter>>& waiters) {
    for (const auto& waiter : waiters) {
        run_([this, waiter] {
            resume(waiter);
            std::lock_guard lock(mutex_);
            if (--jobs_ == 0)
                jobs_done_.notify_all();
        });
    }
}

std::shared_ptr<PendingReply> HeldReads::end(Waiter& waiter) {
    if (waiter.state == State::done)
        return nullptr;
    waiter.state = State::done;
    forget(waiter);
    return waiter.pending;
}

void HeldReads::forget(Waiter& waiter) {
    by_file_.erase(waiter.in_file);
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
            if (waiter->state == State::waiting) {
                waiter->state = State::checking;
                due.push_back(std::move(waiter));
            }
        }
        jobs_ += due.size();
        lock.unlock();
        resume_all(due);
        lock.lock();
    }
}

}  // namespace kb::server

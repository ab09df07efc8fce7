#include "connection_guard.h"

#include <sys/socket.h>

#include <vector>

namespace kb::server {

namespace {
/// How often the watcher looks; a deadline is met to within this.
constexpr auto kTick = std::chrono::milliseconds(200);
}  // namespace

void ConnectionGuard::Watch::awaiting_headers(const ConnectionGuard& guard) {
    deadline_.store(now_ms() + guard.header_deadline_ms_, std::memory_order_relaxed);
}

void ConnectionGuard::Watch::awaiting_body(const ConnectionGuard& guard) {
    deadline_.store(now_ms() + guard.body_deadline_ms_, std::memory_order_relaxed);
}

ConnectionGuard::ConnectionGuard(std::int64_t header_deadline_ms, std::int64_t body_deadline_ms)
    : header_deadline_ms_(header_deadline_ms), body_deadline_ms_(body_deadline_ms) {
    watcher_ = std::thread([this] { run(); });
}

ConnectionGuard::~ConnectionGuard() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    watcher_.join();
    for (Watch* w : watches_)
        delete w;
}

ConnectionGuard::Watch* ConnectionGuard::open(int fd) {
    auto* watch = new Watch(fd);
    watch->awaiting_headers(*this);
    std::lock_guard lock(mutex_);
    watches_.insert(watch);
    return watch;
}

void ConnectionGuard::close(Watch* watch) {
    if (!watch)
        return;
    {
        std::lock_guard lock(mutex_);
        watches_.erase(watch);
    }
    delete watch;
}

std::size_t ConnectionGuard::watched() {
    std::lock_guard lock(mutex_);
    return watches_.size();
}

std::int64_t ConnectionGuard::now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

void ConnectionGuard::run() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, kTick, [this] { return stopping_; })) {
        const std::int64_t now = now_ms();
        for (Watch* w : watches_) {
            if (w->deadline_.load(std::memory_order_relaxed) > now)
                continue;
            // Shutting the socket down (not closing it) makes the library see the end of the stream and
            // close the connection itself on its own thread. The lock keeps `close` (and so the library's
            // closing of the descriptor) from running meanwhile, so the descriptor is still this one.
            ::shutdown(w->fd_, SHUT_RDWR);
            w->answering();
            cut_.fetch_add(1, std::memory_order_relaxed);
        }
    }
}

}  // namespace kb::server

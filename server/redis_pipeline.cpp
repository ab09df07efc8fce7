#include "redis_pipeline.h"

#include <hiredis/hiredis.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace kb::server {

namespace {

constexpr timeval kConnectTimeout{0, 500'000};
constexpr timeval kCommandTimeout{1, 0};
constexpr Millis kCommandTimeoutMs = 1000;
constexpr Millis kRetryPause = 100;
/// How often the connection's thread looks at the time-out and at a stop while nothing arrives.
constexpr int kPollMs = 50;
/// A reply this long is large: commands sent meanwhile are better off on another connection.
constexpr std::size_t kLargeReply = 64 * 1024;

Millis steady_millis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// Writes all of `data` on the blocking socket `fd` (its send time-out bounds a stalled Redis).
bool write_all(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

RedisPipeline::RedisPipeline(RedisAddress address) : address_(std::move(address)), buffer_(256 * 1024) {
    connect();
    thread_ = std::thread([this] { run(); });
}

RedisPipeline::~RedisPipeline() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    drop();
}

void RedisPipeline::send(const std::string& command, Done done) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_ && context_ && !broken_) {
            if (out_.empty())
                deadline_ = steady_millis() + kCommandTimeoutMs;
            out_.push_back(std::move(done));
            in_flight_count_.fetch_add(1, std::memory_order_relaxed);
            if (corked_) {
                gathered_ += command;
            } else {
                write_locked(command);
            }
            return;
        }
    }
    done(nullptr);
}

void RedisPipeline::write_locked(const std::string& data) {
    round_trips_.fetch_add(1, std::memory_order_relaxed);
    if (!write_all(context_->fd, data)) {
        // The connection's thread sees the socket shut and fails what is out, this command too.
        broken_ = true;
        ::shutdown(context_->fd, SHUT_RDWR);
    }
}

bool RedisPipeline::connect() {
    redisContext* context = address_.connect(kConnectTimeout, kCommandTimeout);
    if (!context)
        return false;
    std::lock_guard lock(mutex_);
    context_ = context;
    reader_ = redisReaderCreate();
    broken_ = false;
    since_reply_ = 0;
    return true;
}

void RedisPipeline::fail_all(std::deque<Done>& out) {
    for (Done& done : out)
        done(nullptr);
    out.clear();
}

void RedisPipeline::drop() {
    std::deque<Done> out;
    {
        std::lock_guard lock(mutex_);
        out.swap(out_);
        in_flight_count_.fetch_sub(out.size(), std::memory_order_relaxed);
        if (context_)
            redisFree(context_);
        if (reader_)
            redisReaderFree(reader_);
        context_ = nullptr;
        corked_ = false;
        gathered_.clear();
        reader_ = nullptr;
        receiving_large_.store(false, std::memory_order_relaxed);
    }
    fail_all(out);
}

bool RedisPipeline::receive(int fd) {
    ssize_t n = ::recv(fd, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (n == 0 || redisReaderFeed(reader_, buffer_.data(), static_cast<std::size_t>(n)) != REDIS_OK)
        return false;
    since_reply_ += static_cast<std::size_t>(n);
    std::vector<std::pair<Done, redisReply*>> whole;
    bool ok = true;
    {
        std::lock_guard lock(mutex_);
        deadline_ = steady_millis() + kCommandTimeoutMs;
        for (;;) {
            void* reply = nullptr;
            if (redisReaderGetReply(reader_, &reply) != REDIS_OK) {
                ok = false;
                break;
            }
            if (!reply)
                break;
            if (out_.empty()) {
                // A reply nobody asked for: the connection is out of step.
                freeReplyObject(reply);
                ok = false;
                break;
            }
            whole.emplace_back(std::move(out_.front()), static_cast<redisReply*>(reply));
            out_.pop_front();
            since_reply_ = 0;
        }
        in_flight_count_.fetch_sub(whole.size(), std::memory_order_relaxed);
        corked_ = !whole.empty();
    }
    receiving_large_.store(since_reply_ >= kLargeReply, std::memory_order_relaxed);
    for (auto& [done, reply] : whole) {
        done(reply);
        freeReplyObject(reply);
    }
    if (!whole.empty()) {
        std::lock_guard lock(mutex_);
        corked_ = false;
        if (!gathered_.empty() && context_ && !broken_)
            write_locked(gathered_);
        gathered_.clear();
    }
    return ok;
}

void RedisPipeline::run() {
    for (;;) {
        int fd = -1;
        {
            std::unique_lock lock(mutex_);
            if (stopping_)
                return;
            if (context_ && broken_) {
                lock.unlock();
                drop();
                continue;
            }
            if (context_ && !out_.empty() && steady_millis() > deadline_) {
                // Redis stopped answering: what is out fails, and the connection is made afresh.
                lock.unlock();
                drop();
                continue;
            }
            if (!context_) {
                wake_.wait_for(lock, std::chrono::milliseconds(kRetryPause), [&] { return stopping_; });
                if (stopping_)
                    return;
                lock.unlock();
                connect();
                continue;
            }
            fd = context_->fd;
        }
        pollfd ready{fd, POLLIN, 0};
        int n = ::poll(&ready, 1, kPollMs);
        if (n > 0 && !receive(fd))
            drop();
    }
}

}  // namespace kb::server

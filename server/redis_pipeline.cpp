/*
 * Runs one pipelined connection to a Redis node. A sending thread queues its completion and writes
 * the command itself under the mutex, while the connection's own thread reads replies, matches
 * them to the queue first in, first out, and runs the completions with the mutex released.
 * Commands sent while completions run or a WAIT is unanswered are gathered and leave later in one
 * write. Any failure drops the connection, which completes everything outstanding with null, and
 * the same thread then connects again.
 */
#include "redis_pipeline.h"

#include <hiredis/hiredis.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace kb::server {

namespace {

constexpr Millis kCommandTimeoutMs = 1000;
constexpr Millis kRetryPause = 100;
/// How often the connection's thread looks at the time-out and at a stop while nothing arrives.
constexpr int kPollMs = 50;
/// A reply this long is large: commands sent meanwhile are better off on another connection.
constexpr std::size_t kLargeReply = 64 * 1024;

/// Writes all of `data` on the blocking socket `fd` (its send time-out bounds a stalled Redis).
bool write_all(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A send time-out ends here too. Part of a command may be out by then, so the stream
        // cannot be used for another one.
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// The reply time-out is lengthened by the time a WAIT may take: with a 500 ms wait, silence is
// tolerated for 1500 ms. The first connect runs on the constructing thread and may block it; if it
// fails, the new thread keeps trying.
RedisPipeline::RedisPipeline(RedisAddress address, BatchWait wait)
    : address_(std::move(address)),
      wait_(std::move(wait)),
      timeout_ms_(kCommandTimeoutMs + (wait_.replicas ? wait_.timeout_ms : 0)),
      buffer_(256 * 1024) {
    connect();
    thread_ = std::thread([this] { run(); });
}

RedisPipeline::~RedisPipeline() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // Joining comes before the drop because the connection's thread uses the reader and the socket
    // without the mutex.
    thread_.join();
    drop();
}

void RedisPipeline::send(const std::string& command, Done done) {
    enqueue(command, std::move(done), false);
}

void RedisPipeline::send_asking(const std::string& command, Done done) {
    enqueue(command, std::move(done), true);
}

// Appends a WAIT to `data`, for 2 replicas and 100 ms
// "*3\r\n$4\r\nWAIT\r\n$1\r\n2\r\n$3\r\n100\r\n", and queues its entry. The caller holds the
// mutex, has queued the commands it covers, and must write `data` before releasing the mutex, so
// that queue and wire keep the same order.
void RedisPipeline::add_wait_locked(std::string& data, int replicas) {
    std::string count = std::to_string(replicas);
    std::string timeout = std::to_string(wait_.timeout_ms);
    data.append("*3\r\n$4\r\nWAIT\r\n$")
        .append(std::to_string(count.size()))
        .append("\r\n")
        .append(count)
        .append("\r\n$")
        .append(std::to_string(timeout.size()))
        .append("\r\n")
        .append(timeout)
        .append("\r\n");
    out_.push_back(Out{{}, false, replicas});
    waiting_ = true;
}

void RedisPipeline::enqueue(const std::string& command, Done done, bool asking) {
    // Read before the lock: the count comes from the cluster's map, which has a lock of its own.
    const int replicas = wait_.replicas ? wait_.replicas() : 0;
    {
        std::lock_guard lock(mutex_);
        if (!stopping_ && context_ && !broken_) {
            // The clock starts when the queue stops being empty; otherwise idle time would count
            // as silence from Redis.
            if (out_.empty())
                deadline_ = steady_millis() + timeout_ms_;
            static const std::string kAsking = "*1\r\n$6\r\nASKING\r\n";
            // ASKING gets a reply of its own, so it needs an entry too; having no completion, that
            // reply is discarded.
            if (asking)
                out_.push_back(Out{});
            out_.push_back(Out{std::move(done), replicas > 0});
            in_flight_count_.fetch_add(1, std::memory_order_relaxed);
            if (corked_ || waiting_) {
                if (asking)
                    gathered_ += kAsking;
                gathered_ += command;
                // One WAIT will cover the whole gathered batch, so it asks for the highest count:
                // commands wanting 1 and 2 replicas share a WAIT for 2.
                gathered_wait_ = std::max(gathered_wait_, replicas);
            } else if (asking || replicas > 0) {
                std::string data = asking ? kAsking + command : command;
                if (replicas > 0)
                    add_wait_locked(data, replicas);
                write_locked(data);
            } else {
                write_locked(command);
            }
            return;
        }
    }
    // Called with the mutex released, as a completion may send again and take it.
    done(nullptr);
}

// The caller holds the mutex and has already queued the entries. A failed write therefore calls no
// completion here, which would otherwise run twice. One call counts as one round trip, however
// many commands `data` holds.
void RedisPipeline::write_locked(const std::string& data) {
    round_trips_.fetch_add(1, std::memory_order_relaxed);
    if (!write_all(context_->fd, data)) {
        // The connection's thread sees the socket shut and fails what is out, this command too.
        broken_ = true;
        ::shutdown(context_->fd, SHUT_RDWR);
    }
}

bool RedisPipeline::connect() {
    // Connecting may block, so it is done before taking the mutex; senders meanwhile find no
    // context and fail at once.
    redisContext* context = address_.connect(kConnectTimeout, kCommandTimeout);
    if (!context)
        return false;
    std::lock_guard lock(mutex_);
    context_ = context;
    reader_ = redisReaderCreate();
    broken_ = false;
    up_.store(true, std::memory_order_relaxed);
    since_reply_ = 0;
    return true;
}

// Held commands were sent before those still in `out`, so failing them first keeps completions in
// sending order. Entries without a completion are ASKING and WAIT.
void RedisPipeline::fail_all(std::deque<Out>& out, std::vector<Held>& held) {
    for (Held& entry : held) {
        freeReplyObject(entry.reply);
        entry.done(nullptr);
    }
    held.clear();
    for (Out& entry : out) {
        if (entry.done)
            entry.done(nullptr);
    }
    out.clear();
}

// Takes the queues out and resets the state under the mutex, then fails the commands after
// releasing it. Gathered text can simply be cleared: its commands already have entries in `out_`
// and fail with the rest.
void RedisPipeline::drop() {
    std::deque<Out> out;
    std::vector<Held> held;
    {
        std::lock_guard lock(mutex_);
        out.swap(out_);
        held.swap(held_);
        in_flight_count_.store(0, std::memory_order_relaxed);
        if (context_)
            redisFree(context_);
        if (reader_)
            redisReaderFree(reader_);
        context_ = nullptr;
        up_.store(false, std::memory_order_relaxed);
        corked_ = false;
        waiting_ = false;
        gathered_.clear();
        gathered_wait_ = 0;
        reader_ = nullptr;
        receiving_large_.store(false, std::memory_order_relaxed);
    }
    fail_all(out, held);
}

// Reads once without blocking and handles every reply that is now whole. False tells the caller to
// drop the connection; finding nothing to read does not.
bool RedisPipeline::receive(int fd) {
    ssize_t n = ::recv(fd, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (n == 0 || redisReaderFeed(reader_, buffer_.data(), static_cast<std::size_t>(n)) != REDIS_OK)
        return false;
    since_reply_ += static_cast<std::size_t>(n);
    std::vector<std::pair<Done, redisReply*>> whole;
    bool waited = false;  ///< a WAIT was answered: what gathered behind it may go
    bool ok = true;
    {
        std::lock_guard lock(mutex_);
        // Any arriving bytes renew the deadline, so it limits silence and not the length of a
        // reply that keeps coming.
        deadline_ = steady_millis() + timeout_ms_;
        for (;;) {
            void* parsed = nullptr;
            if (redisReaderGetReply(reader_, &parsed) != REDIS_OK) {
                ok = false;
                break;
            }
            if (!parsed)
                break;
            if (out_.empty()) {
                // A reply nobody asked for: the connection is out of step.
                freeReplyObject(parsed);
                ok = false;
                break;
            }
            auto* reply = static_cast<redisReply*>(parsed);
            Out entry = std::move(out_.front());
            out_.pop_front();
            since_reply_ = 0;
            // A count of zero or more marks a WAIT entry. Its answer releases all held replies:
            // with 2 asked and 1 returned, those that waited for replicas become null and the
            // others keep their reply.
            if (entry.wait_replicas >= 0) {
                // Fewer replicas than asked within the time: what the write changed may not outlive a
                // failover, so none of its commands is told it was done.
                const bool kept = reply->type == REDIS_REPLY_INTEGER && reply->integer >= entry.wait_replicas;
                freeReplyObject(reply);
                waiting_ = false;
                waited = true;
                for (Held& held : held_) {
                    if (!kept && held.waits) {
                        freeReplyObject(held.reply);
                        held.reply = nullptr;
                    }
                    whole.emplace_back(std::move(held.done), held.reply);
                }
                held_.clear();
                continue;
            }
            if (!entry.done) {
                freeReplyObject(reply);
                continue;
            }
            in_flight_count_.fetch_sub(1, std::memory_order_relaxed);
            if (entry.held || !held_.empty())
                // One not waiting for replicas still follows the replies before it.
                held_.push_back(Held{std::move(entry.done), reply, entry.held});
            else
                whole.emplace_back(std::move(entry.done), reply);
        }
        // Completions often send the next command. While corked, those commands gather, so three
        // completions sending one each cost one write instead of three.
        corked_ = !whole.empty();
    }
    // Counts the bytes since the last whole reply. A 100 KB reply read 40 KB at a time sets the
    // flag at 80 KB and clears it once complete.
    receiving_large_.store(since_reply_ >= kLargeReply, std::memory_order_relaxed);
    for (auto& [done, reply] : whole) {
        done(reply);
        if (reply)
            freeReplyObject(reply);
    }
    if (!whole.empty() || waited) {
        std::lock_guard lock(mutex_);
        corked_ = false;
        // With a WAIT still out, the gathered commands stay until its answer, which comes through
        // here again.
        if (!waiting_ && !gathered_.empty()) {
            if (context_ && !broken_) {
                // This sets `waiting_` again, so what is sent from now on forms the next batch.
                if (gathered_wait_ > 0)
                    add_wait_locked(gathered_, gathered_wait_);
                write_locked(gathered_);
            }
            gathered_.clear();
            gathered_wait_ = 0;
        }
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
            // A failed write on a sender's thread is picked up here. The lock is released first
            // because `drop` takes it.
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
                // The pause keeps an unreachable node from being tried in a tight loop; a stop
                // ends it early.
                wake_.wait_for(lock, std::chrono::milliseconds(kRetryPause), [&] { return stopping_; });
                if (stopping_)
                    return;
                lock.unlock();
                connect();
                continue;
            }
            // The descriptor stays valid without the mutex, since only this thread closes it while
            // the loop runs.
            fd = context_->fd;
        }
        pollfd ready{fd, POLLIN, 0};
        int n = ::poll(&ready, 1, kPollMs);
        if (n > 0 && !receive(fd))
            drop();
    }
}

}  // namespace kb::server

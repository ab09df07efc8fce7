#include "redis_pipeline.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <vector>

namespace kb::server {

namespace {

constexpr timeval kConnectTimeout{0, 500'000};
constexpr timeval kCommandTimeout{1, 0};
constexpr Millis kRetryPause = 100;

Millis steady_millis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

RedisPipeline::RedisPipeline(RedisAddress address, BatchWait wait)
    : address_(std::move(address)), wait_(std::move(wait)) {
    thread_ = std::thread([this] { run(); });
}

RedisPipeline::~RedisPipeline() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    if (context_)
        redisFree(context_);
}

redisReply* RedisPipeline::call(std::string command) {
    Call call;
    call.command = std::move(command);
    bool was_idle = false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return nullptr;
        was_idle = waiting_.empty();
        waiting_.push_back(&call);
    }
    // The connection's thread only sleeps on an empty queue; otherwise it takes this call with the rest.
    if (was_idle)
        wake_.notify_one();
    std::unique_lock lock(call.mutex);
    call.answered.wait(lock, [&] { return call.done; });
    return call.reply;
}

void RedisPipeline::finish(Call& call, redisReply* reply) {
    // Notified under the lock: once it is released the caller may return and the call is gone.
    std::lock_guard lock(call.mutex);
    call.reply = reply;
    call.done = true;
    call.answered.notify_one();
}

bool RedisPipeline::connect() {
    if (context_)
        return true;
    Millis now = steady_millis();
    if (now < retry_at_)
        return false;
    redisContext* context = address_.connect(kConnectTimeout, kCommandTimeout);
    if (!context) {
        retry_at_ = now + kRetryPause;
        return false;
    }
    context_ = context;
    return true;
}

void RedisPipeline::exchange(std::deque<Call*>& batch) {
    if (!connect()) {
        for (Call* call : batch)
            finish(*call, nullptr);
        return;
    }
    int replicas = wait_.replicas ? wait_.replicas() : 0;
    if (replicas > 0) {
        exchange_waited(batch, replicas);
        return;
    }
    for (Call* call : batch)
        redisAppendFormattedCommand(context_, call->command.data(), call->command.size());
    round_trips_.fetch_add(1, std::memory_order_relaxed);
    std::size_t answered = 0;
    for (; answered < batch.size(); ++answered) {
        void* reply = nullptr;
        if (redisGetReply(context_, &reply) != REDIS_OK || !reply)
            break;
        finish(*batch[answered], static_cast<redisReply*>(reply));
    }
    if (answered < batch.size()) {
        // The connection broke (Redis stopped or timed out): the rest fail, and a later batch starts afresh.
        drop_connection();
        for (; answered < batch.size(); ++answered)
            finish(*batch[answered], nullptr);
    }
}

void RedisPipeline::drop_connection() {
    redisFree(context_);
    context_ = nullptr;
    retry_at_ = steady_millis() + kRetryPause;
}

void RedisPipeline::exchange_waited(std::deque<Call*>& batch, int replicas) {
    for (Call* call : batch)
        redisAppendFormattedCommand(context_, call->command.data(), call->command.size());
    redisAppendCommand(context_, "WAIT %d %d", replicas, wait_.timeout_ms);
    round_trips_.fetch_add(1, std::memory_order_relaxed);
    std::vector<redisReply*> replies;
    replies.reserve(batch.size());
    bool broken = false;
    for (std::size_t i = 0; i < batch.size() && !broken; ++i) {
        void* reply = nullptr;
        broken = redisGetReply(context_, &reply) != REDIS_OK || !reply;
        if (!broken)
            replies.push_back(static_cast<redisReply*>(reply));
    }
    void* waited = nullptr;
    if (!broken)
        broken = redisGetReply(context_, &waited) != REDIS_OK || !waited;
    auto* counted = static_cast<redisReply*>(waited);
    // Fewer replicas than asked within the time: what the batch wrote may not outlive a failover, so no
    // call is told it was done.
    bool held = !broken && counted->type == REDIS_REPLY_INTEGER && counted->integer >= replicas;
    if (waited)
        freeReplyObject(waited);
    if (broken)
        drop_connection();
    for (std::size_t i = 0; i < batch.size(); ++i) {
        redisReply* reply = i < replies.size() ? replies[i] : nullptr;
        if (!held && reply) {
            freeReplyObject(reply);
            reply = nullptr;
        }
        finish(*batch[i], reply);
    }
}

void RedisPipeline::run() {
    std::deque<Call*> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
            if (stopping_) {
                for (Call* call : waiting_)
                    finish(*call, nullptr);
                waiting_.clear();
                return;
            }
            batch.swap(waiting_);
        }
        exchange(batch);
        batch.clear();
    }
}

}  // namespace kb::server

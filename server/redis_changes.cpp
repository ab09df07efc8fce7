/*
 * Runs one thread that subscribes to a channel pattern and hands each published message to the
 * callback. The thread moves between two states: without a context it connects and subscribes,
 * with one it drains the replies already read and then polls the socket. Any failure frees the
 * context and leads back to connecting. The ticks keep the waits short, so that `stopping_` is
 * looked at often.
 */
#include "redis_changes.h"

#include <hiredis/hiredis.h>
#include <poll.h>

#include <cerrno>
#include <chrono>

namespace kb::server {

namespace {

/// How long the thread sleeps or polls between looks at whether it should stop.
constexpr int kTickMs = 100;

/// Hands on a "pmessage" reply (kind, pattern, channel, message); ignores the subscription's confirmation.
void deliver(const redisReply& reply, const RedisChanges::Message& on_message) {
    // A "pmessage" has four elements and the confirmation of PSUBSCRIBE three, so the count alone
    // tells them apart.
    if (reply.type != REDIS_REPLY_ARRAY || reply.elements != 4)
        return;
    const redisReply* kind = reply.element[0];
    const redisReply* channel = reply.element[2];
    const redisReply* message = reply.element[3];
    if (kind->type != REDIS_REPLY_STRING || std::string_view(kind->str, kind->len) != "pmessage" ||
        channel->type != REDIS_REPLY_STRING || message->type != REDIS_REPLY_STRING)
        return;
    // Both views point into the reply, which is freed right after this returns; a callback that
    // needs the text later must copy it.
    on_message(std::string_view(channel->str, channel->len), std::string_view(message->str, message->len));
}

}  // namespace

RedisChanges::RedisChanges(RedisAddress address, std::string pattern, Message on_message)
    : address_(std::move(address)), pattern_(std::move(pattern)), on_message_(std::move(on_message)) {
    // Started in the body, once every member that `run` uses has been set up.
    thread_ = std::thread([this] { run(); });
}

RedisChanges::~RedisChanges() {
    // The flag must be set before the join, or the thread would go on looping and the join would
    // not return.
    stopping_ = true;
    thread_.join();
}

void RedisChanges::run() {
    redisContext* context = nullptr;
    while (!stopping_) {
        if (!context) {
            context = address_.connect(kConnectTimeout, kCommandTimeout);
            auto* confirmed =
                context ? static_cast<redisReply*>(redisCommand(context, "PSUBSCRIBE %s", pattern_.c_str()))
                        : nullptr;
            if (!confirmed) {
                if (context)
                    redisFree(context);
                context = nullptr;
                // The pause keeps a Redis that refuses at once from being tried in a tight loop.
                std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
                continue;
            }
            freeReplyObject(confirmed);
        }
        // Replies read in already (with the confirmation, or by the last read) go first.
        bool broken = false;
        // A message may have arrived in the same read as the confirmation. It then sits in
        // hiredis's buffer, where `poll` cannot see it, and would wait until the next traffic if
        // the buffer were not emptied first.
        for (;;) {
            void* reply = nullptr;
            if (redisGetReplyFromReader(context, &reply) != REDIS_OK) {
                broken = true;
                break;
            }
            if (!reply)
                break;
            deliver(*static_cast<redisReply*>(reply), on_message_);
            freeReplyObject(reply);
        }
        pollfd ready{context->fd, POLLIN, 0};
        // No traffic within the tick gives 0, which leaves the connection alone and goes back to
        // the check of `stopping_`; a signal (EINTR) is treated the same way.
        int polled = broken ? 0 : ::poll(&ready, 1, kTickMs);
        if (polled < 0 && errno != EINTR)
            broken = true;
        else if (polled > 0)
            broken = redisBufferRead(context) != REDIS_OK;
        if (broken) {
            redisFree(context);
            context = nullptr;
        }
    }
    if (context)
        redisFree(context);
}

}  // namespace kb::server

#include "redis_node_link.h"

#include <hiredis/hiredis.h>

namespace kb::server {

namespace {

constexpr timeval kConnectTimeout{0, 500'000};
constexpr timeval kCommandTimeout{1, 0};

std::future<RedisReplyPtr> ready(redisReply* reply) {
    std::promise<RedisReplyPtr> promise;
    promise.set_value(RedisReplyPtr(reply));
    return promise.get_future();
}

}  // namespace

void RedisReplyFree::operator()(redisReply* reply) const {
    if (reply)
        freeReplyObject(reply);
}

std::string encode_command(const std::vector<std::string_view>& parts) {
    std::size_t size = 16;
    for (std::string_view part : parts)
        size += part.size() + 16;
    std::string out;
    out.reserve(size);
    auto line = [&](char kind, std::size_t n) {
        out.push_back(kind);
        out.append(std::to_string(n)).append("\r\n");
    };
    line('*', parts.size());
    for (std::string_view part : parts) {
        line('$', part.size());
        out.append(part).append("\r\n");
    }
    return out;
}

PipelineNodeLink::PipelineNodeLink(RedisAddress address, BatchWait wait)
    : address_(std::move(address)), pipeline_(std::make_unique<RedisPipeline>(address_, std::move(wait))) {}

PipelineNodeLink::~PipelineNodeLink() = default;

std::future<RedisReplyPtr> PipelineNodeLink::send(std::string command) {
    return ready(pipeline_->call(std::move(command)));
}

std::future<RedisReplyPtr> PipelineNodeLink::send_asking(std::string command) {
    redisContext* context = address_.connect(kConnectTimeout, kCommandTimeout);
    if (!context)
        return ready(nullptr);
    std::string asking = encode_command({"ASKING"});
    redisAppendFormattedCommand(context, asking.data(), asking.size());
    redisAppendFormattedCommand(context, command.data(), command.size());
    void* first = nullptr;
    void* second = nullptr;
    if (redisGetReply(context, &first) != REDIS_OK || redisGetReply(context, &second) != REDIS_OK)
        second = nullptr;
    if (first)
        freeReplyObject(first);
    redisFree(context);
    return ready(static_cast<redisReply*>(second));
}

std::uint64_t PipelineNodeLink::round_trips() const {
    return pipeline_->round_trips();
}

}  // namespace kb::server

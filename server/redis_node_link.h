#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "redis_address.h"
#include "redis_pipeline.h"

struct redisReply;

namespace kb::server {

/// A reply from Redis, freed with `freeReplyObject`.
struct RedisReplyFree {
    void operator()(redisReply* reply) const;
};
using RedisReplyPtr = std::unique_ptr<redisReply, RedisReplyFree>;

/// The connection to one Redis node as the cluster router sees it: a command goes out, its reply comes back
/// through a future (null when the node could not be reached or the connection broke before the reply; the
/// command may then have run or not). Safe from any number of threads.
class RedisNodeLink {
  public:
    virtual ~RedisNodeLink() = default;
    /// Sends one RESP-encoded command.
    virtual std::future<RedisReplyPtr> send(std::string command) = 0;
    /// Sends ASKING and then `command` right after it on the same connection, as a slot being moved needs;
    /// the future holds the command's reply.
    virtual std::future<RedisReplyPtr> send_asking(std::string command) = 0;
    /// Batches sent to the node so far: one round trip each.
    virtual std::uint64_t round_trips() const { return 0; }
};

/// A link over a `RedisPipeline` of its own: a command waits for its batch's round trip, so the future is
/// ready when `send` returns. An ASKING pair goes over a short connection of its own, since the pipeline may
/// put other callers' commands between the two (it is only needed while a slot moves).
class PipelineNodeLink final : public RedisNodeLink {
  public:
    /// `wait`: the replicas each batch waits for (see `BatchWait`).
    explicit PipelineNodeLink(RedisAddress address, BatchWait wait = {});
    ~PipelineNodeLink() override;

    std::future<RedisReplyPtr> send(std::string command) override;
    std::future<RedisReplyPtr> send_asking(std::string command) override;
    std::uint64_t round_trips() const override;

  private:
    const RedisAddress address_;
    std::unique_ptr<RedisPipeline> pipeline_;
};

/// `parts` as Redis reads a request off the wire: an array of bulk strings.
std::string encode_command(const std::vector<std::string_view>& parts);

}  // namespace kb::server

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "redis_address.h"
#include "redis_pipeline.h"

namespace kb::server {

/// The connection to one Redis node as the cluster router and the store see it: a command goes out and its
/// reply comes to a completion (null when the node could not be reached or the connection broke before the
/// reply; the command may then have run or not). Safe from any number of threads; no call waits for a reply.
class RedisNodeLink {
  public:
    using Done = RedisPipeline::Done;

    virtual ~RedisNodeLink() = default;
    /// Sends one RESP-encoded command. `large`: its reply is likely large.
    virtual void send(const std::string& command, Done done, bool large = false) = 0;
    /// Sends ASKING and then `command` right after it on the same connection, as a slot being moved needs;
    /// `done` gets the command's reply.
    virtual void send_asking(const std::string& command, Done done) = 0;
    /// Writes to the node so far: one round trip each.
    virtual std::uint64_t round_trips() const { return 0; }
};

/// A link over a few pipelined connections (see `RedisPipeline`). Commands gather on the first connection
/// that is not receiving a large reply (Redis answers each connection's waiting commands in one go), while
/// the commands whose replies are likely large go on the others, the least busy first: a small reply then
/// does not wait behind a large one.
class PipelineNodeLink final : public RedisNodeLink {
  public:
    /// `wait`: the replicas each write waits for (see `BatchWait`).
    explicit PipelineNodeLink(const RedisAddress& address, BatchWait wait = {}, std::size_t connections = 1);
    ~PipelineNodeLink() override;

    void send(const std::string& command, Done done, bool large = false) override;
    void send_asking(const std::string& command, Done done) override;
    std::uint64_t round_trips() const override;

  private:
    RedisPipeline& pick(bool large) const;

    std::vector<std::unique_ptr<RedisPipeline>> pipelines_;
};

/// `parts` as Redis reads a request off the wire: an array of bulk strings.
std::string encode_command(const std::vector<std::string_view>& parts);

}  // namespace kb::server

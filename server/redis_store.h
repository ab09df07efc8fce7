#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle_store.h"
#include "redis_address.h"

struct redisReply;

namespace kb::server {

class RedisPipeline;
class RedisClusterRouter;

/// The battle files in Redis, shared by every server pointed at it. Each operation is one Lua script, so
/// it is atomic across servers; battles are forgotten with PEXPIRE. When Redis cannot be reached an operation
/// answers `unavailable` at once and the connection is tried again on a later call.
///
/// Operations from any number of threads share `connections` pipelined connections (see `RedisPipeline`);
/// one is enough for a server, since a pipeline carries every command that waits while a batch is out.
class RedisStore final : public BattleStore {
  public:
    /// The scripts read Redis's own clock, so that every server of one Redis agrees on the battles' times
    /// whatever its own clock says; a `clock` given instead is for tests that move time by hand.
    RedisStore(RedisAddress address, BattleLimits limits = {}, StoreClock clock = {},
               std::size_t connections = 1);
    /// The battles in a Redis Cluster that `seeds` (any of its nodes, one reachable enough) belong to: each
    /// script goes to the master of its battle's (or slot's) keys, over one pipelined connection a master.
    /// With `wait_ms`, a script is answered only once the master's replicas hold what it wrote (see
    /// `RedisClusterRouter`); past that time it is `unavailable`.
    static std::unique_ptr<RedisStore> cluster(std::vector<RedisAddress> seeds, int wait_ms = 0,
                                               BattleLimits limits = {}, StoreClock clock = {});
    ~RedisStore() override;
    RedisStore(const RedisStore&) = delete;
    RedisStore& operator=(const RedisStore&) = delete;

    /// True when Redis answers now.
    bool reachable() override;

    StoreStatus write_over(const DataFile& file, std::string_view content) override;
    StoreStatus append(const DataFile& file, std::string_view content,
                       const std::optional<Numbered>& batch) override;
    StoreStatus read_then_empty(const DataFile& file, const std::optional<Numbered>& ack,
                                ReadReply& out) override;
    StoreStatus read(const DataFile& file, std::string& out) override;
    StoreStatus empty(std::span<const DataFile> files) override;
    StoreStatus slot_first(int slot, std::string_view device, std::string_view new_prefix,
                           std::string& reply) override;
    StoreStatus slot_conti(int slot, std::string_view device, std::string& reply) override;
    StoreStatus slot_read(int slot, std::string& out) override;
    StoreStatus slot_settle(int slot, std::string_view prefix, std::string_view device) override;
    StoreStatus roles(std::string_view prefix, std::optional<BattleRoles>& out) override;
    StoreStatus census(StoreCensus& out) override;
    /// A subscriber connection of its own to every battle's channel (on a cluster, to a seed: a PUBLISH
    /// reaches every node).
    std::unique_ptr<ChangeFeed> watch(FileChanged listener) override;
    std::uint64_t round_trips() const override;

  private:
    struct Script {
        std::string source;
        std::string sha;  ///< of `source`, for EVALSHA
    };
    using ReplyHandler = bool (*)(const redisReply& reply, void* out);

    /// Runs `script` with `keys` and `args`; `handle` reads the reply into `out` (false: not understood).
    StoreStatus run(const Script& script, const std::vector<std::string>& keys,
                    const std::vector<std::string>& args, ReplyHandler handle, void* out);
    RedisStore(std::unique_ptr<RedisClusterRouter> router, std::vector<RedisAddress> seeds,
               BattleLimits limits, StoreClock clock);
    void make_scripts();
    /// The census of a cluster: the battles of each master, and the slots one by one.
    StoreStatus cluster_census(StoreCensus& out);
    /// Sends one command about `key` (none: "") and waits for its reply (null when Redis could not be
    /// reached).
    redisReply* call(const std::vector<std::string_view>& command, std::string_view key = {});
    /// The scripts' "now" argument: the test clock's reading, or "" for Redis's own clock.
    std::string now_arg() const;
    std::vector<std::string> battle_args(const DataFile& file) const;
    std::vector<std::string> slot_args(std::string_view device, std::string_view new_prefix) const;

    RedisAddress address_;
    BattleLimits limits_;
    StoreClock clock_;  ///< empty in service
    Script write_over_, append_, read_then_empty_, read_, empty_, slot_first_, slot_conti_, slot_read_,
        slot_settle_, census_, census_battles_, roles_, set_roles_;
    std::vector<std::unique_ptr<RedisPipeline>> pipelines_;
    std::atomic<std::size_t> next_pipeline_{0};
    std::unique_ptr<RedisClusterRouter> router_;  ///< null for one Redis
    std::vector<RedisAddress> seeds_;             ///< a cluster's, for the change feed
};

}  // namespace kb::server

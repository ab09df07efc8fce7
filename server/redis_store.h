#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle_store.h"
#include "full_log.h"
#include "recent_prefixes.h"
#include "redis_address.h"

struct redisReply;

namespace kb::server {

class RedisPipeline;

/// The battle files in Redis, shared by every server pointed at it. Each operation is one Lua script, so
/// it is atomic across servers; battles are forgotten with PEXPIRE. When Redis cannot be reached an operation
/// answers `unavailable` at once and the connection is tried again on a later call.
///
/// Operations from any number of threads share `connections` pipelined connections (see `RedisPipeline`);
/// one is enough for a server, since a pipeline carries every command that waits while a batch is out.
///
/// The budget: the battles of all servers on one Redis count together, under a key of their own, against
/// `BattleLimits::max_battles`. A slot press that would start a battle past it is answered `full` (a press
/// that joins, repeats or cancels never is), and so is the first use of a battle's files that no budget
/// counts. Bytes are bounded by Redis's own maxmemory with noeviction: a script Redis refuses for memory is
/// answered `full` too. Either refusal is logged, at most once a minute.
class RedisStore final : public BattleStore {
  public:
    /// The scripts read Redis's own clock, so that every server of one Redis agrees on the battles' times
    /// whatever its own clock says; a `clock` given instead is for tests that move time by hand.
    RedisStore(RedisAddress address, BattleLimits limits = {}, StoreClock clock = {},
               std::size_t connections = 1, StoreLog log = {});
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
    /// A subscriber connection of its own to every battle's channel.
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
    /// Sends one command and waits for its reply (null when Redis could not be reached).
    redisReply* call(const std::vector<std::string_view>& command);
    /// The scripts' "now" argument: the test clock's reading, or "" for Redis's own clock.
    std::string now_arg() const;
    /// Now on this server's clock (the test clock, if given), for what it remembers itself.
    Millis local_now() const;
    /// Runs the budget script with `what` on `prefix` (see `redis_scripts::kBudget`); `result` is its answer.
    StoreStatus budget(std::string_view what, std::string_view prefix, long long& result);
    /// Counts the battle of `prefix` as used (`what` "use") or read ("keep") unless it was lately: `full`
    /// when a battle the budget does not count would pass it.
    StoreStatus count_use(const std::string& prefix, std::string_view what);
    /// Says, now and then, that the budget has no room for a new battle.
    void log_no_room();
    std::vector<std::string> battle_args(const DataFile& file) const;
    std::vector<std::string> slot_args(std::string_view device, std::string_view new_prefix) const;

    RedisAddress address_;
    BattleLimits limits_;
    StoreClock clock_;  ///< empty in service
    Script write_over_, append_, read_then_empty_, read_, empty_, slot_first_, slot_conti_, slot_read_,
        slot_settle_, census_, roles_, budget_;
    /// A battle's budget entry outlives its key: it is counted again at most this often (ms) by each server,
    /// so it counts for this long past the battle's forgetting time at most.
    Millis recount_every_;
    RecentPrefixes recent_;
    FullLog full_log_;
    std::vector<std::unique_ptr<RedisPipeline>> pipelines_;
    std::atomic<std::size_t> next_pipeline_{0};
};

}  // namespace kb::server

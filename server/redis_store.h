#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "battle_store.h"
#include "full_log.h"
#include "recent_prefixes.h"
#include "redis_address.h"

struct redisReply;

namespace kb::server {

class PipelineNodeLink;
class RedisClusterRouter;

/// The battle files in Redis, shared by every server pointed at it. Each operation's change is one Lua
/// script, so it is atomic across servers (the budget's count, below, is a script of its own); battles are
/// forgotten with PEXPIRE. When Redis cannot be reached an operation answers `unavailable` at once and the
/// connection is tried again on a later call.
///
/// Operations from any number of threads share `connections` pipelined connections (see `PipelineNodeLink`):
/// the reads of the files whose last reply was large go on the connections the small replies do not use. The
/// operations started with a completion (`start_...`) send their command and return, and a step that follows
/// (the roles a join names, the next battle an emptying run reaches) is sent from the reply's completion; the
/// others wait for the same commands' replies.
///
/// The budget: the battles of all servers on one Redis (or one cluster) count together, under a key of their
/// own, against `BattleLimits::max_battles`. A slot press that would start a battle past it is answered
/// `full` (a press that joins, repeats or cancels never is), and so is the first use of a battle's files that
/// no budget counts. Bytes are bounded by Redis's own maxmemory with noeviction: a script Redis refuses for
/// memory is answered `full` too. Either refusal is logged, at most once a minute. The budget's commands go
/// before and after an operation's own as further completions, so no thread waits on them.
class RedisStore final : public BattleStore {
  public:
    static constexpr std::size_t kDefaultConnections = 4;

    /// The scripts read Redis's own clock, so that every server of one Redis agrees on the battles' times
    /// whatever its own clock says; a `clock` given instead is for tests that move time by hand.
    RedisStore(RedisAddress address, BattleLimits limits = {}, StoreClock clock = {},
               std::size_t connections = kDefaultConnections, StoreLog log = {});
    /// The battles in a Redis Cluster that `seeds` (any of its nodes, one reachable enough) belong to: each
    /// script goes to the master of its battle's (or slot's) keys, over `connections` pipelined connections
    /// a master. With `wait_ms`, a script is answered only once the master's replicas hold what it wrote (see
    /// `RedisClusterRouter`); past that time it is `unavailable`.
    static std::unique_ptr<RedisStore> cluster(std::vector<RedisAddress> seeds, int wait_ms = 0,
                                               BattleLimits limits = {}, StoreClock clock = {},
                                               std::size_t connections = kDefaultConnections,
                                               StoreLog log = {});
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

    void start_write_over(const DataFile& file, std::string_view content, StoreDone done) override;
    void start_append(const DataFile& file, std::string_view content, const std::optional<Numbered>& batch,
                      StoreDone done) override;
    void start_read_then_empty(const DataFile& file, const std::optional<Numbered>& ack,
                               StoreDone done) override;
    void start_read(const DataFile& file, StoreDone done) override;
    void start_empty(std::span<const DataFile> files, StoreDone done) override;
    void start_slot_first(int slot, std::string_view device, std::string_view new_prefix,
                          StoreDone done) override;
    void start_slot_conti(int slot, std::string_view device, StoreDone done) override;
    void start_slot_read(int slot, StoreDone done) override;
    void start_slot_settle(int slot, std::string_view prefix, std::string_view device,
                           StoreDone done) override;
    void start_roles(std::string_view prefix, StoreDone done) override;

  private:
    struct Script {
        std::string source;
        std::string sha;  ///< of `source`, for EVALSHA
    };
    /// Reads a script's reply into `out`; false when it is not understood.
    using ReplyHandler = bool (*)(const redisReply& reply, StoreReply& out);

    /// One emptying run, a battle at a time.
    struct Emptying;

    /// Called with the budget script's status and answer.
    using BudgetDone = std::function<void(StoreStatus status, long long answer)>;
    /// Called with the status of counting a battle's use: `ok` to go on.
    using CountDone = std::function<void(StoreStatus status)>;

    RedisStore(std::unique_ptr<RedisClusterRouter> router, std::vector<RedisAddress> seeds,
               BattleLimits limits, StoreClock clock, StoreLog log);
    void make_scripts();
    /// Runs `script` with `keys` (all of one hash slot) and `args`; `handle` reads the reply for `done`. A
    /// script Redis refuses for memory answers `full`. `read`, when not empty, names the file a read reads:
    /// its reply may be large.
    void run(const Script& script, std::vector<std::string> keys, std::vector<std::string> args,
             ReplyHandler handle, StoreDone done, std::string read = {});
    /// Counts the battles of `prefixes` (see `count_use`), then runs `script` as `run` does; a refused count
    /// is `done`'s answer instead.
    void run_counted(std::vector<std::string> prefixes, std::string_view what, const Script& script,
                     std::vector<std::string> keys, std::vector<std::string> args, ReplyHandler handle,
                     StoreDone done, std::string read = {});
    /// Sends one command about `key` (none: "") on the connection best placed for it.
    /// `large`: its reply is likely large (see `large_files_`).
    void send(const std::vector<std::string_view>& command, std::string_view key,
              std::function<void(redisReply*)> done, bool large = false);
    /// Empties the run's next battle, and the ones after once it is done.
    void empty_next(const std::shared_ptr<Emptying>& run);
    /// Keeps the roles a join's reply names with their battle (a second step), then hands the reply on.
    void keep_roles(StoreReply&& join, StoreDone done);
    /// The census of a cluster: the battles of each master, and the slots one by one.
    StoreStatus cluster_census(StoreCensus& out);
    /// Notes the size of a reply to a read of `file` (its name).
    void note_read(const std::string& file, std::size_t bytes);
    bool read_is_large(const std::string& file) const;
    /// Runs `start` and waits for the reply it hands its completion.
    static StoreReply wait_for(const std::function<void(StoreDone)>& start);
    /// The scripts' "now" argument: the test clock's reading, or "" for Redis's own clock.
    std::string now_arg() const;
    std::vector<std::string> battle_args(const DataFile& file) const;
    std::vector<std::string> slot_args(std::string_view device, std::string_view new_prefix) const;
    /// Now on this server's clock (the test clock, if given), for what it remembers itself.
    Millis local_now() const;
    /// Runs the budget script with `what` on `prefix` (see `redis_scripts::kBudget`).
    void budget(std::string_view what, std::string_view prefix, BudgetDone done);
    /// Counts the battles of `prefixes` as used (`what` "use") or read ("keep"), one after another, each
    /// unless it was lately: `full` when a battle the budget does not count would pass it.
    void count_use(std::vector<std::string> prefixes, std::string_view what, CountDone done);
    /// Says, now and then, that the budget has no room for a new battle.
    void log_no_room();

    RedisAddress address_;
    BattleLimits limits_;
    StoreClock clock_;  ///< empty in service
    Script write_over_, append_, read_then_empty_, read_, empty_, slot_first_, slot_conti_, slot_read_,
        slot_settle_, census_, census_battles_, roles_, set_roles_, budget_;
    /// A battle's budget entry outlives its key: it is counted again at most this often (ms) by each server,
    /// so it counts for this long past the battle's forgetting time at most.
    Millis recount_every_;
    RecentPrefixes recent_;
    FullLog full_log_;
    std::unique_ptr<PipelineNodeLink> link_;      ///< to one Redis; null on a cluster
    std::unique_ptr<RedisClusterRouter> router_;  ///< null for one Redis
    std::vector<RedisAddress> seeds_;             ///< a cluster's, for the change feed
    mutable std::mutex large_mutex_;
    /// The files (names) whose last read reply was large; bounded, few in any real use.
    std::unordered_set<std::string> large_files_;
    std::atomic<bool> stopping_{false};  ///< set first when the store goes: commands fail at once
};

}  // namespace kb::server

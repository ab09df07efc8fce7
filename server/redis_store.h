#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "battle_store.h"

struct redisContext;
struct redisReply;

namespace kb::server {

/// Where a Redis server listens: "HOST:PORT" or "unix:PATH".
struct RedisAddress {
    std::string host;  ///< or the socket path when `unix_socket`
    int port = 6379;
    bool unix_socket = false;

    /// Nothing when `text` is neither form.
    static std::optional<RedisAddress> parse(std::string_view text);
};

/// The battle files in Redis, shared by every server pointed at it. Each operation is one Lua script, so
/// it is atomic across servers; battles are forgotten with PEXPIRE. When Redis cannot be reached an operation
/// answers `unavailable` at once and the connection is tried again on a later call.
class RedisStore final : public BattleStore {
  public:
    /// `connections`: the most operations in progress at once (one per server polling thread is enough).
    RedisStore(RedisAddress address, BattleLimits limits = {}, StoreClock clock = wall_millis,
               std::size_t connections = 4);
    ~RedisStore() override;
    RedisStore(const RedisStore&) = delete;
    RedisStore& operator=(const RedisStore&) = delete;

    /// True when Redis answers now.
    bool reachable();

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

  private:
    struct Script {
        std::string source;
        std::string sha;  ///< of `source`, for EVALSHA
    };
    struct Connection {
        redisContext* context = nullptr;
        Millis retry_at = 0;  ///< after a failure, no new attempt before this (steady ms)
        bool busy = false;
    };
    using ReplyHandler = bool (*)(const redisReply& reply, void* out);

    /// Runs `script` with `keys` and `args`; `handle` reads the reply into `out` (false: not understood).
    StoreStatus run(const Script& script, const std::vector<std::string>& keys,
                    const std::vector<std::string>& args, ReplyHandler handle, void* out);
    Connection& acquire();
    void release(Connection& connection);
    bool connect(Connection& connection);
    std::vector<std::string> battle_args(const DataFile& file) const;
    std::vector<std::string> slot_args(std::string_view device, std::string_view new_prefix) const;

    RedisAddress address_;
    BattleLimits limits_;
    StoreClock clock_;
    Script write_over_, append_, read_then_empty_, read_, empty_, slot_first_, slot_conti_, slot_read_,
        slot_settle_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<Connection> connections_;
};

}  // namespace kb::server

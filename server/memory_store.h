#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "battle_store.h"
#include "full_log.h"

namespace kb::server {

/// The battle files in this process's memory: fast, and gone when the process ends. Battles are spread
/// over a few locks by prefix, so different battles do not wait for each other.
class MemoryStore final : public BattleStore {
  public:
    /// Receives the store's rare lines for the operator (the budget refusing work); empty: standard error.
    using Log = StoreLog;

    explicit MemoryStore(BattleLimits limits = {}, StoreClock clock = wall_millis, Log log = {});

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
    bool reachable() override { return true; }
    StoreStatus census(StoreCensus& out) override;
    std::unique_ptr<ChangeFeed> watch(FileChanged listener) override;

    /// Battles held now (forgotten ones are dropped lazily, so this may count a few stale ones).
    std::size_t battles() const;
    /// Bytes of file text and kept replies held now, as counted against `BattleLimits::max_stored_bytes`.
    std::size_t stored_bytes() const { return stored_bytes_.load(); }

  private:
    /// What one device's numbers for one file are.
    struct Session {
        std::uint64_t seq = 0;               ///< the number of the last reply given
        std::string kept;                    ///< text given since the last acknowledged reply
        std::optional<std::uint64_t> batch;  ///< the last batch appended
        Millis used = 0;
    };
    struct File {
        std::string text;
        std::map<std::string, Session, std::less<>> sessions;
    };
    struct Battle {
        Millis touched = 0;
        std::array<File, kBattleSuffixes.size()> files;
    };
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<std::string, Battle> battles;
        Millis swept = 0;
    };
    struct Waiting {
        std::string device;
        std::string prefix;
        bool polled = false;  ///< the device has polled since it was told to wait
        Millis last_seen = 0;
    };
    struct Joined {
        std::string player_1, player_2, prefix;
        Millis at = 0;
        bool settled_1 = false, settled_2 = false;  ///< that player has begun its match
    };
    struct Slot {
        std::optional<Waiting> waiting;
        std::optional<Joined> joined;
    };

    Shard& shard_of(const std::string& prefix);
    /// The battle of `prefix`, made (or started afresh when forgotten) when `create`; else null if none, or
    /// if a new one would pass `BattleLimits::max_battles`.
    Battle* battle(Shard& shard, const std::string& prefix, Millis now, bool create);
    /// Erases the battles of `shard` untouched for `BattleLimits::forget_after`; call with its lock held.
    void sweep(Shard& shard, Millis now);
    /// Drops a battle from the budget's counts; call just before it is erased.
    void forget(const Battle& battle);
    /// Moves the byte count by a file's change from `before` bytes to its bytes now (see `bytes_of`).
    void account(std::size_t before, const File& file);
    static std::size_t bytes_of(const File& file);
    /// True when growing the stored bytes by `growth` would pass the budget (then logged, now and then).
    bool over_budget(std::size_t growth);
    /// Says once in a while, through the log, that the budget refuses work.
    void log_full(const char* what);
    Session& session(File& file, std::string_view device, Millis now);
    /// `append` and `read_then_empty` under their battle's lock; they say whether the text changed.
    StoreStatus append_locked(const DataFile& file, std::string_view content,
                              const std::optional<Numbered>& batch, bool& appended);
    StoreStatus take_locked(const DataFile& file, const std::optional<Numbered>& ack, ReadReply& out,
                            bool& emptied);
    void expire(Slot& slot, Millis now) const;
    /// Tells the listener, if any, that `file` changed; called with no lock of the files held.
    void changed(const DataFile& file);

    BattleLimits limits_;
    StoreClock clock_;
    FullLog full_log_;
    std::array<Shard, 16> shards_;
    std::atomic<std::size_t> battle_count_{0};
    std::atomic<std::size_t> stored_bytes_{0};
    std::mutex slots_mutex_;
    std::array<Slot, kBattleSlots> slots_;
    struct Remembered {
        BattleRoles roles;
        Millis used = 0;
    };
    /// Under `slots_mutex_`: the roles of joined battles by prefix, as many as `BattleLimits::max_battles`.
    std::unordered_map<std::string, Remembered> roles_;

    class Feed;
    std::mutex listener_mutex_;               ///< guards `listening_` while it is set or dropped
    std::unique_ptr<FileChanged> listening_;  ///< the listener, owned
    std::atomic<FileChanged*> listener_{nullptr};
    std::atomic<unsigned> listener_calls_{0};  ///< calls of the listener that may be running now
};

}  // namespace kb::server

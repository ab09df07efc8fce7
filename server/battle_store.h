#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "battle_files.h"
#include "change_feed.h"

namespace kb::server {

/// Milliseconds on the store's clock.
using Millis = std::int64_t;
/// The clock a store reads; tests give their own.
using StoreClock = std::function<Millis()>;
/// Wall-clock milliseconds (shared by every server on one machine or in sync over NTP).
Millis wall_millis();
/// Milliseconds on a clock that never steps back, for time-outs and intervals within one process.
Millis steady_millis();

/// The limits and times of the battle files.
struct BattleLimits {
    std::size_t max_file_bytes = 1024 * 1024;  ///< an append that would grow a file past this is refused
    Millis wait_timeout = 30'000;              ///< a waiting player silent on its slot this long is dropped
    Millis forget_after = 600'000;             ///< a battle untouched this long is forgotten
    Millis join_memory = 30'000;  ///< a joined pair's repeated presses get the same answer this long
    /// Battles a store holds at once (with Redis: all the servers of one Redis together); past it a new
    /// battle is refused (`full`). A battle in play holds a few KiB, so a thousand fit a small machine many
    /// times over.
    std::size_t max_battles = 1000;
    /// Bytes of file text and kept replies a store in this process holds at once; what would grow them past
    /// it is refused (`full`): 64 MiB fits a small machine, and is far above what real battles use.
    std::size_t max_stored_bytes = 64 * 1024 * 1024;
};

enum class StoreStatus {
    ok,
    too_large,    ///< the append would grow the file past `BattleLimits::max_file_bytes`; nothing appended
    unavailable,  ///< the store cannot be reached; nothing is known to have happened
    full,  ///< past the store's budget of battles or bytes (`BattleLimits`, Redis's maxmemory); nothing
           ///< changed
};

/// A number a device sends for one file: the last reply it received whole (reads) or its batch (appends).
struct Numbered {
    std::string device;  ///< the device id, possibly empty
    std::uint64_t number = 0;
};

/// What a read-then-empty returns.
struct ReadReply {
    std::string text;
    std::uint64_t seq = 0;  ///< this reply's number; 0 for a read without an acknowledgement
};

/// The two devices that joined one battle, as its slot saw them (both with an id).
struct BattleRoles {
    std::string player_1;
    std::string player_2;
};

/// What a store holds now, as its operators see it.
struct StoreCensus {
    std::uint64_t battles_live = 0;  ///< battles whose files were touched within `BattleLimits::wait_timeout`
    std::uint64_t players_waiting = 0;  ///< slots in which a player waits now
    std::uint64_t battles_held = 0;     ///< battles counted against `BattleLimits::max_battles` now
};

/// What an operation started with a completion returns: its status and whatever the operation reads (the
/// other fields stay empty).
struct StoreReply {
    StoreStatus status = StoreStatus::ok;
    std::string text;                  ///< `read`, `slot_*`: the text; `read_then_empty`: the reply's text
    std::uint64_t seq = 0;             ///< `read_then_empty`: the reply's number
    std::optional<BattleRoles> roles;  ///< `roles`
    StoreCensus census;                ///< `census`
};

/// Called once with an operation's outcome: at once on the calling thread (a store in memory) or later on a
/// thread of the store's (one across the network). It must not block.
using StoreDone = std::function<void(StoreReply&&)>;

/// Where the battle files live. Every operation acts on its files atomically, so concurrent callers (any
/// number of threads, and with a shared store any number of servers) never lose or repeat text.
///
/// Read and batch numbers are kept per file and device; they restart when the file is written over or
/// emptied, and a new prefix starts with none.
class BattleStore {
  public:
    virtual ~BattleStore() = default;

    /// Replaces the file's text with `content`.
    virtual StoreStatus write_over(const DataFile& file, std::string_view content) = 0;
    /// Adds `content` after the file's text. With `batch`: a batch number not above the last one appended
    /// for that device is taken as a repeat and answered `ok` without appending.
    virtual StoreStatus append(const DataFile& file, std::string_view content,
                               const std::optional<Numbered>& batch) = 0;
    /// Returns the file's text and empties it, in one step. With `ack`: a reply is kept until a later
    /// request acknowledges its number; acknowledging an older number returns the kept reply again,
    /// followed by what was appended since.
    virtual StoreStatus read_then_empty(const DataFile& file, const std::optional<Numbered>& ack,
                                        ReadReply& out) = 0;
    /// The file's current text (empty when absent).
    virtual StoreStatus read(const DataFile& file, std::string& out) = 0;
    /// Empties every file of `files`: each battle's files in one step (files of several battles take one step
    /// a battle, in order, and a failure stops at the battle it meets).
    virtual StoreStatus empty(std::span<const DataFile> files) = 0;

    /// A press on slot `slot` (1 to 9) by `device` (empty: unknown): the reply of the joining script.
    /// `new_prefix` is used if this press starts a battle.
    virtual StoreStatus slot_first(int slot, std::string_view device, std::string_view new_prefix,
                                   std::string& reply) = 0;
    /// A waiting player's poll of slot `slot`: "join" once a second device has joined, else "wait" (or
    /// empty text when `device` waits nowhere there).
    virtual StoreStatus slot_conti(int slot, std::string_view device, std::string& reply) = 0;
    /// The slot file's text: non-blank exactly while a player waits in the slot.
    virtual StoreStatus slot_read(int slot, std::string& out) = 0;
    /// `device` has begun its match in battle `prefix` of slot `slot`: it has had its answer, so its next
    /// press on the slot is a new one, not a repeat of its join.
    virtual StoreStatus slot_settle(int slot, std::string_view prefix, std::string_view device) = 0;

    /// The devices that joined battle `prefix` as player 1 and 2, when both gave an id and the store still
    /// remembers the join; `out` stays empty otherwise. Looking keeps the memory as long as the battle's.
    virtual StoreStatus roles(std::string_view prefix, std::optional<BattleRoles>& out) = 0;

    /// True when the store answers now (a store in memory always does).
    virtual bool reachable() = 0;
    /// Counts the battles in play and the waiting players, for the operators' figures.
    virtual StoreStatus census(StoreCensus& out) = 0;
    /// Calls `listener` with every data file that changes from now on, through this server or (with a shared
    /// store) any other, until the returned feed is gone. One listener at a time. A store across the network
    /// may miss a change while its connection is down.
    virtual std::unique_ptr<ChangeFeed> watch(FileChanged listener) = 0;
    /// Round trips made to a store across the network so far; 0 for one in memory.
    virtual std::uint64_t round_trips() const { return 0; }

    /// The operations above, started without waiting: `done` gets the outcome. The request handlers use
    /// these, so that no thread waits on a store across the network. A store in memory answers them inline
    /// (these defaults); a store across the network sends the command and returns. The text arguments are
    /// copied before the call returns.
    virtual void start_write_over(const DataFile& file, std::string_view content, StoreDone done) {
        done({write_over(file, content)});
    }
    virtual void start_append(const DataFile& file, std::string_view content,
                              const std::optional<Numbered>& batch, StoreDone done) {
        done({append(file, content, batch)});
    }
    virtual void start_read_then_empty(const DataFile& file, const std::optional<Numbered>& ack,
                                       StoreDone done);
    virtual void start_read(const DataFile& file, StoreDone done);
    virtual void start_empty(std::span<const DataFile> files, StoreDone done) { done({empty(files)}); }
    virtual void start_slot_first(int slot, std::string_view device, std::string_view new_prefix,
                                  StoreDone done);
    virtual void start_slot_conti(int slot, std::string_view device, StoreDone done);
    virtual void start_slot_read(int slot, StoreDone done);
    virtual void start_slot_settle(int slot, std::string_view prefix, std::string_view device,
                                   StoreDone done) {
        done({slot_settle(slot, prefix, device)});
    }
    virtual void start_roles(std::string_view prefix, StoreDone done);
};

}  // namespace kb::server

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "battle_prefixes.h"
#include "battle_store.h"
#include "held_reads.h"
#include "http_server.h"
#include "press_limiter.h"
#include "roles_cache.h"

namespace kb::server {

/// The battle exchange under "bomber_file/": the six scripts and plain GETs of the slot and data files,
/// kept in a `BattleStore`. Only slot file names (for the slot scripts) and data file names whose prefix this
/// server's secret made (for the data scripts) are accepted; anything else is 400 and changes nothing.
///
/// Our additions, all optional for a client: "X-Kabloom-Device" names the device (the same device gets the
/// same answer from the slot scripts), "X-Kabloom-Ack" acknowledges the last read reply received whole and
/// is answered with "X-Kabloom-Seq", and "X-Kabloom-Batch" numbers an append so that a repeat is taken once.
/// "X-Kabloom-Wait" holds a read of the files a player polls until there is something new (every reply says
/// "X-Kabloom-Hold" with the longest hold); GETs of the data files carry an ETag for "If-None-Match".
class BattleScripts {
  public:
    static constexpr std::string_view kFolder = "bomber_file";
    /// The longest hold a read may ask for, in ms: about a second keeps a lost wake-up cheap.
    static constexpr int kMaxWaitMs = 1000;

    /// Both must outlive this object and the server it is added to. `presses_per_minute` bounds the slot
    /// presses of one client address (see `PressLimiter`); past it a press is answered 429.
    BattleScripts(BattleStore& store, const BattlePrefixes& prefixes, HoldLimits holds = {},
                  unsigned presses_per_minute = PressLimiter::kDefaultPerMinute);
    /// Ends the reads still held and waits for the store's answers to the requests in progress.
    ~BattleScripts();

    /// Routes every path under "bomber_file/" of `server` here, and holds reads from then on (once).
    void add_to(HttpServer& server);
    /// Answers one request for a path under "bomber_file/".
    Response handle(const Request& request) const;

  private:
    struct Exchange;
    struct InFlight;
    using ExchangePtr = std::shared_ptr<Exchange>;
    /// What a data file's checked use does next: given the refusal, or nothing when the use may go on.
    using Allowed = std::function<void(std::optional<Response> refusal)>;

    /// Starts the work of one request; it ends by giving `exchange` its answer.
    void route(const Request& request, const std::string& device, const ExchangePtr& exchange) const;
    /// A GET of a data file: its text and ETag, or 304 while it matches "If-None-Match" (held with a wait).
    void read_file(const DataFile& file, const Request& request, const std::string& device,
                   const ExchangePtr& exchange) const;
    /// A read-then-empty, held with a device, an Ack and a wait while its reply would be empty.
    void take_file(const DataFile& file, const Request& request, const std::string& device,
                   const ExchangePtr& exchange) const;
    /// The wait the request asks for and may have: none, or a malformed header (false).
    bool wait_of(const Request& request, std::optional<std::chrono::milliseconds>& out) const;
    void script(std::string_view name, const Request& request, const std::string& device,
                const ExchangePtr& exchange) const;
    /// What a device does with a data file, for the check of its role.
    enum class Use { read, write, take, empty };
    /// Gives `then` the refusal (403) when the battle's roles are known and `device` may not use `file` so:
    /// any other device, or a player using a file the other one writes or reads; nothing for a request
    /// without an id or a battle whose roles this store does not know.
    void refused_use(const DataFile& file, Use use, const std::string& device, Allowed then) const;
    /// Notes that `device` has begun its match when `file` is one a match starts with, then calls `then`.
    void settle(const DataFile& file, const std::string& device, bool match_start,
                std::function<void()> then) const;

    BattleStore& store_;
    const BattlePrefixes& prefixes_;
    const HoldLimits hold_limits_;
    mutable PressLimiter presses_;
    mutable RolesCache roles_;
    /// The requests whose work has not ended: the destructor waits for them.
    std::shared_ptr<InFlight> in_flight_;
    std::unique_ptr<HeldReads> held_;   ///< null until `add_to`
    std::unique_ptr<ChangeFeed> feed_;  ///< wakes `held_`; goes first
};

}  // namespace kb::server

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "battle/exchange/battle_request.h"
#include "platform/core/behaviour.h"
#include "platform/services/http_client.h"

namespace kb::battle {

/// The device's side of the battle exchange for the whole run (it rides on the session object): sends the
/// requests to the battle server with this device's identity, and keeps per data file the numbers of our
/// acknowledged reads and numbered appends.
///
/// - Every request carries `X-Kabloom-Device`.
/// - A read-then-empty carries `X-Kabloom-Ack`: the `X-Kabloom-Seq` of the last reply of that file that
///   arrived whole (0 at first). A reply without the header leaves the number as it was, so a server that
///   does not number its replies gets the plain exchange.
/// - An append carries `X-Kabloom-Batch` as its request says (see `next_batch`).
/// - The numbers of a file restart when this device writes it over or R7 empties it, and all of them when
///   the battle prefix changes.
/// - Once a reply announces held reads (`X-Kabloom-Hold`), the reads that may be held carry
///   `X-Kabloom-Wait` (`hold_ms`), and their GETs `If-None-Match` of the text last read: a 304 hands the
///   handler that text again, so it sees what a plain read would have shown. Without the announcement the
///   requests are sent as before.
/// - Once a reply is numbered (`X-Kabloom-Seq`), the server takes acknowledged reads and numbered appends,
///   so a repeat is harmless: every request but the map write (R8) then times out after the wait plus
///   `kTimeoutMarginMs`, a reply lost on an open connection costing a retry rather than the HTTP client's
///   whole time-out. The margin doubles with each reply lost in a row (up to `kMaxMarginDoublings` times),
///   and comes back only with a reply inside the undoubled time-out, so a line slower than the margin
///   keeps a time-out it can meet. Before that, and always for R8, the client's own time-out holds.
class BattleLink : public Behaviour {
  public:
    /// The longest a read is asked to wait at the server, in milliseconds (less when it announces less).
    static constexpr long kWaitMs = 1000;
    /// What a numbered battle request waits beyond its hold before its reply counts as lost.
    static constexpr long kTimeoutMarginMs = 700;
    /// How often the margin doubles while replies are lost in a row.
    static constexpr int kMaxMarginDoublings = 3;

    /// The longest reply used: the server's cap on one data file. A longer one can come only from a hostile
    /// peer or server; it counts as received (its numbers are taken) and is handed on as a failure.
    static constexpr std::size_t kMaxReplyBytes = std::size_t{1} << 20;

    std::string_view class_name() const override { return "BattleLink"; }
    void write_state(nlohmann::json& out) const override;

    /// The link of `engine`'s run: on the session object, made there on first use (or on a root object of
    /// its own that survives scene loads when there is no session object).
    static BattleLink& of(Engine& engine);

    /// This device's identity (made and stored on first use).
    const std::string& device_id();

    /// Starts `request` for `owner` at the battle server's base address. `on_done` runs in the frame the
    /// request ends, only while `owner` lives, after the numbers are brought up to date. Null when there is
    /// no HTTP client (logged).
    std::shared_ptr<const HttpRequest> send(Behaviour& owner, const BattleRequest& request,
                                            HttpHandler on_done);

    /// The next batch number of appends to `file` (1, 2, ...).
    std::uint64_t next_batch(const std::string& file);
    /// The acknowledgement a read of `file` sends now.
    std::uint64_t ack(const std::string& file) const;
    /// Takes note of the battle prefix in use; a different one restarts every number.
    void use_prefix(const std::string& prefix);
    /// True while a reply handler of a battle request runs (no request may start then).
    bool handling_reply() const { return handling_reply_; }
    /// What a read that may be held asks to wait, in milliseconds: the hold the server announced, at most
    /// `kWaitMs`; 0 (no wait sent) until one did.
    long hold_ms() const { return hold_ms_; }
    /// The time-out `request` is sent with; 0 leaves the HTTP client's own.
    long timeout_ms(const BattleRequest& request) const;

    /// The address of `path` under the base address; characters outside letters, digits and "-_.~" are
    /// percent-encoded, so a file name from a reply cannot reach past its folder or add a query.
    static std::string address(const std::string& base, const std::string& path);

  private:
    void restart(const std::string& file);
    /// Brings the numbers up to date with `request`'s reply, which took `elapsed_ms` of wall time.
    void after(const BattleRequest& request, const HttpResult& result, long elapsed_ms);
    /// The short time-out of `request` with the margin undoubled.
    long base_timeout_ms(const BattleRequest& request) const;
    /// The failure handed on in place of a reply past `kMaxReplyBytes` (logged once).
    HttpResult refused(const BattleRequest& request, const HttpResult& result);
    /// The reply handed on for a 304: the text last read of the file, as a plain read would show it.
    HttpResult unchanged(const BattleRequest& request, const HttpResult& result) const;

    /// A file's text as last read by a GET that may be held, with its entity tag.
    struct KnownText {
        std::string etag;
        std::string text;
    };

    std::string device_id_;
    std::string prefix_;
    std::map<std::string, std::uint64_t> acks_;
    std::map<std::string, std::uint64_t> batches_;
    std::map<std::string, KnownText> known_;
    long hold_ms_ = 0;
    bool numbered_ = false;
    int lost_in_row_ = 0;  ///< doublings of the margin: replies lost in a row while the time-out was short
    bool handling_reply_ = false;
    bool long_reply_logged_ = false;
};

}  // namespace kb::battle

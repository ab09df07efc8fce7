#pragma once

#include <string_view>

#include "battle_prefixes.h"
#include "battle_store.h"
#include "http_server.h"

namespace kb::server {

/// The battle exchange under "bomber_file/": the six scripts and plain GETs of the slot and data files,
/// kept in a `BattleStore`. Only slot file names (for the slot scripts) and data file names whose prefix this
/// server's secret made (for the data scripts) are accepted; anything else is 400 and changes nothing.
///
/// Our additions, all optional for a client: "X-Kabloom-Device" names the device (the same device gets the
/// same answer from the slot scripts), "X-Kabloom-Ack" acknowledges the last read reply received whole and
/// is answered with "X-Kabloom-Seq", and "X-Kabloom-Batch" numbers an append so that a repeat is taken once.
class BattleScripts {
  public:
    static constexpr std::string_view kFolder = "bomber_file";

    /// Both must outlive this object and the server it is added to.
    BattleScripts(BattleStore& store, const BattlePrefixes& prefixes);

    /// Routes every path under "bomber_file/" of `server` here.
    void add_to(HttpServer& server);
    /// Answers one request for a path under "bomber_file/".
    Response handle(const Request& request) const;

  private:
    Response script(std::string_view name, const Request& request, const std::string& device) const;
    /// Notes that `device` has begun its match when `file` is one a match starts with.
    void settle(const DataFile& file, const std::string& device, bool match_start) const;

    BattleStore& store_;
    const BattlePrefixes& prefixes_;
};

}  // namespace kb::server

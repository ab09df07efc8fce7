#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "battle/exchange/battle_request.h"
#include "platform/services/http_client.h"

namespace kb {
class Behaviour;
class Engine;
}  // namespace kb

namespace kb::battle {

class Player1EventQueue;
class Player2EventQueue;

/// One request channel of the battle exchange: at most one request in flight, started by its owner's
/// per-frame work when its condition holds. A request that ends clears the busy flag in that frame after
/// its reply is handled, and the channel starts nothing more in that frame, so a back-to-back channel asks
/// again in the following frame; no request starts from inside a reply handler.
class BattleChannel {
  public:
    /// A request is in flight.
    bool busy() const { return busy_; }
    /// Nothing in flight, and no request of this channel started or ended in the current frame.
    bool ready(const Engine& engine) const;
    /// Starts `request` for `owner` when `ready` (false, and nothing sent, when not; a start from inside a
    /// reply handler is logged and refused). `on_reply` runs in the frame the request ends, only while the
    /// owner lives.
    bool start(Behaviour& owner, const BattleRequest& request, HttpHandler on_reply = {});
    /// Starts player 1's event write (R12) when `queue` asks for one and the channel is ready; the batch is
    /// numbered per file, a failed batch keeps its number. `queue` belongs to `owner`. True when a request
    /// started.
    bool send_events(Behaviour& owner, Player1EventQueue& queue, const std::string& prefix);
    /// The same for player 2's event write (R16).
    bool send_events(Behaviour& owner, Player2EventQueue& queue, const std::string& prefix);

  private:
    bool busy_ = false;
    std::int64_t frame_ = -1;  ///< the frame in which a request last started or ended
};

}  // namespace kb::battle

#pragma once

#include <cstdint>
#include <functional>

#include "battle/battle_requests.h"
#include "platform/services/http_client.h"

namespace kb {
class Behaviour;
class Engine;
}  // namespace kb

namespace kb::battle {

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

  private:
    bool busy_ = false;
    std::int64_t frame_ = -1;  ///< the frame in which a request last started or ended
};

}  // namespace kb::battle

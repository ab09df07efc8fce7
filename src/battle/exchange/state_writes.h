#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "battle/exchange/battle_request.h"
#include "platform/services/http_client.h"

namespace kb {
class Behaviour;
}

namespace kb::battle {

class BattleChannel;

/// When a device writes its state (R11, R15): back to back while what it says changes, and at least once
/// every `kMostSecondsBetween` seconds while it does not, so a device standing still sends about one write
/// a second. A write that failed makes the next one due at once.
class StateWrites {
  public:
    /// The longest time between two writes, in seconds of game time.
    static constexpr double kMostSecondsBetween = 1.0;

    /// True when a state saying `key` (the message without what changes every frame regardless, such as
    /// a clock) is to be written at game time `now`.
    bool due(std::string_view key, double now) const;
    /// A write of `key` started at `now`.
    void started(std::string key, double now);
    /// The write's reply came; a failure leaves nothing known as written.
    void ended(bool ok);

    /// Starts the write `request(key)` on `channel` for `owner` when the channel is ready and a state saying
    /// `key()` is due (both asked for only then; `request` gets the key already made, for a state that is
    /// its own key); `on_reply` runs after the bookkeeping. True when it started.
    bool send(Behaviour& owner, BattleChannel& channel, const std::function<std::string()>& key,
              const std::function<BattleRequest(const std::string& key)>& request, HttpHandler on_reply);

  private:
    std::string key_;
    double at_ = 0.0;
    bool written_ = false;
};

}  // namespace kb::battle

/*
 * Limits how often a device writes its state by remembering the last key written and when. `send`
 * checks the channel, then the key, and only then builds the request; the reply reports back
 * through `ended`.
 */
#include "battle/exchange/state_writes.h"

#include <utility>

#include "battle/exchange/battle_channel.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"

namespace kb::battle {

bool StateWrites::due(std::string_view key, double now) const {
    // The last test covers a game clock that went back, which would otherwise hold writes off
    // until it caught up.
    return !written_ || key != key_ || now - at_ >= kMostSecondsBetween || now < at_;
}

void StateWrites::started(std::string key, double now) {
    key_ = std::move(key);
    at_ = now;
    written_ = true;
}

void StateWrites::ended(bool ok) {
    if (!ok)
        written_ = false;
}

bool StateWrites::send(Behaviour& owner, BattleChannel& channel, const std::function<std::string()>& key,
                       const std::function<BattleRequest(const std::string& key)>& request,
                       HttpHandler on_reply) {
    Engine& engine = owner.engine();
    if (!channel.ready(engine))
        return false;
    const double now = engine.time().time;
    std::string said = key();
    if (!due(said, now))
        return false;
    // The callback holds `this`, so this object must still exist when the reply arrives.
    auto done = [this, on_reply = std::move(on_reply)](const HttpResult& r) {
        ended(r.ok);
        if (on_reply)
            on_reply(r);
    };
    if (!channel.start(owner, request(said), std::move(done)))
        return false;
    // Noted only once the channel has accepted the write, so a refused start leaves the state due.
    started(std::move(said), now);
    return true;
}

}  // namespace kb::battle

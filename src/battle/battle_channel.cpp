/*
 * Limits a stream of battle requests with a busy flag and a frame number. Both are set once the
 * link accepts a request and updated when it ends, before the caller's handler runs.
 */
#include "battle/battle_channel.h"

#include "battle/battle_link.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace kb::battle {

bool BattleChannel::ready(const Engine& engine) const {
    return !busy_ && frame_ != engine.time().frame_count;
}

bool BattleChannel::start(Behaviour& owner, const BattleRequest& request, HttpHandler on_reply) {
    Engine& engine = owner.engine();
    if (!ready(engine))
        return false;
    BattleLink& link = BattleLink::of(engine);
    if (link.handling_reply()) {
        engine.log().write("BattleChannel: R" + std::to_string(request.number) +
                           " asked for from a reply handler; it waits for the next frame");
        return false;
    }
    Engine* e = &engine;
    // The callback keeps this channel's address, so the channel must not move or go away while the
    // owner lives and a request is pending.
    auto request_done = [this, e, on_reply = std::move(on_reply)](const HttpResult& result) {
        busy_ = false;
        frame_ = e->time().frame_count;
        if (on_reply)
            on_reply(result);
    };
    if (!link.send(owner, request, std::move(request_done)))
        return false;
    // Set only after a successful send, so a refused one leaves the channel ready.
    busy_ = true;
    frame_ = engine.time().frame_count;
    return true;
}

}  // namespace kb::battle

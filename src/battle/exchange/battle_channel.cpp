/*
 * Keeps each exchange channel to one request at a time and sends queued player events through it
 * as numbered batches. Batch text passes from the queue through a request builder into start,
 * which hands the request to the engine's shared BattleLink. On the way back the channel frees
 * itself first and then runs the caller's handler, which for event writes closes the batch in its
 * queue.
 */
#include "battle/exchange/battle_channel.h"

#include "battle/exchange/battle_link.h"
#include "battle/exchange/battle_requests.h"
#include "battle/exchange/event_queues.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace kb::battle {

namespace {

// The refusals come before next_batch and begin, so a frame that cannot send neither uses up a
// number nor opens a batch.
template <class Queue, class Build>
bool send_batch(Behaviour& owner, BattleChannel& channel, Queue& queue, const std::string& file,
                Build build) {
    if (!queue.wants_send() || !channel.ready(owner.engine()))
        return false;
    BattleLink& link = BattleLink::of(owner.engine());
    if (link.handling_reply())
        return false;
    // A resend passes 0 and draws no new number; the request takes its number from the batch
    // itself. If batch 7 failed, the next attempt still goes out as 7.
    std::uint64_t number = queue.resending() ? 0 : link.next_batch(file);
    const EventBatch& batch = queue.begin(number);
    BattleRequest request = build(batch.text);
    request.batch = batch.number;
    // The queue must live inside the owner, because the reply handler keeps this bare pointer and
    // runs only while the owner lives.
    Queue* q = &queue;
    if (channel.start(owner, request, [q](const HttpResult& r) { q->end(r.ok); }))
        return true;
    // Not sent after all: the batch waits for the next frame as a failed one would.
    queue.end(false);
    return false;
}

}  // namespace

bool BattleChannel::ready(const Engine& engine) const {
    return !busy_ && frame_ != engine.time().frame_count;
}

bool BattleChannel::start(Behaviour& owner, const BattleRequest& request, HttpHandler on_reply) {
    Engine& engine = owner.engine();
    if (!ready(engine))
        return false;
    BattleLink& link = BattleLink::of(engine);
    // A channel's own reply handler is already stopped by the frame check in ready, so this branch
    // catches starts on a different channel.
    if (link.handling_reply()) {
        engine.log().write("BattleChannel: R" + std::to_string(request.number) +
                           " asked for from a reply handler; it waits for the next frame");
        return false;
    }
    Engine* e = &engine;
    auto request_done = [this, e, on_reply = std::move(on_reply)](const HttpResult& result) {
        // The flag and the frame are set before the handler runs. A reply in frame 120 therefore
        // lets this channel start again in frame 121 at the earliest.
        busy_ = false;
        frame_ = e->time().frame_count;
        if (on_reply)
            on_reply(result);
    };
    if (!link.send(owner, request, std::move(request_done)))
        return false;
    busy_ = true;
    frame_ = engine.time().frame_count;
    return true;
}

bool BattleChannel::send_events(Behaviour& owner, Player1EventQueue& queue, const std::string& prefix) {
    return send_batch(owner, *this, queue, prefix + suffixes::kPlayer1Events,
                      [&](const std::string& text) { return requests::r12_player1_events(prefix, text); });
}

bool BattleChannel::send_events(Behaviour& owner, Player2EventQueue& queue, const std::string& prefix) {
    return send_batch(owner, *this, queue, prefix + suffixes::kPlayer2Events,
                      [&](const std::string& text) { return requests::r16_player2_events(prefix, text); });
}

}  // namespace kb::battle

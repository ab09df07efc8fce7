/*
 * Connects the event queues to the network: when a queue has something to send and the channel is
 * free, it takes one batch, wraps it in a request and reports the outcome back to the queue. Both
 * public functions share one template and differ only in file suffix and request builder. They can
 * be called every frame, since they return false when there is nothing to do.
 */
#include "battle/event_writer.h"

#include "battle/battle_channel.h"
#include "battle/battle_link.h"
#include "battle/battle_requests.h"
#include "battle/event_queues.h"
#include "platform/core/behaviour.h"

namespace kb::battle {

namespace {

template <class Queue, class Build>
bool send_events(Behaviour& owner, BattleChannel& channel, Queue& queue, const std::string& file,
                 Build build) {
    // All tests come before `begin`, so a refused call leaves the queue and its flag untouched and
    // a later call tries again.
    if (!queue.wants_send() || !channel.ready(owner.engine()))
        return false;
    BattleLink& link = BattleLink::of(owner.engine());
    if (link.handling_reply())
        return false;
    // A resend takes no new number from the link; the 0 is a filler that `begin` ignores in favour
    // of the batch's own number.
    std::uint64_t number = queue.resending() ? 0 : link.next_batch(file);
    const EventBatch& batch = queue.begin(number);
    BattleRequest request = build(batch.text);
    request.batch = batch.number;
    // The reply arrives after this function has returned, so the callback holds a pointer to the
    // queue itself. The queue must live as long as the owner the request is started for.
    Queue* q = &queue;
    if (channel.start(owner, request, [q](const HttpResult& r) { q->end(r.ok); }))
        return true;
    // Not sent after all: the batch waits for the next frame as a failed one would.
    queue.end(false);
    return false;
}

}  // namespace

bool send_player1_events(Behaviour& owner, BattleChannel& channel, Player1EventQueue& queue,
                         const std::string& prefix) {
    return send_events(owner, channel, queue, prefix + suffixes::kPlayer1Events,
                       [&](const std::string& text) { return requests::r12_player1_events(prefix, text); });
}

bool send_player2_events(Behaviour& owner, BattleChannel& channel, Player2EventQueue& queue,
                         const std::string& prefix) {
    return send_events(owner, channel, queue, prefix + suffixes::kPlayer2Events,
                       [&](const std::string& text) { return requests::r16_player2_events(prefix, text); });
}

}  // namespace kb::battle

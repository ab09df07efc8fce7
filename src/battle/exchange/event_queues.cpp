/*
 * Collects each player's events as text until a write can take them, and keeps a batch that is out
 * until its fate is known. A write runs as `begin`, then `end` with the outcome; meanwhile new
 * items gather in the pending texts. `HeldBatch` holds the batch itself, so a failure loses
 * nothing and the next `begin` repeats it.
 */
#include "battle/exchange/event_queues.h"

#include "battle/exchange/battle_messages.h"

namespace kb::battle {

// Needs a held batch, so callers check `failed()` first. Clearing the mark makes the batch count
// as out again.
const EventBatch& HeldBatch::resend() {
    failed_ = false;
    return *batch_;
}

const EventBatch& HeldBatch::send(EventBatch batch) {
    batch_ = std::move(batch);
    failed_ = false;
    return *batch_;
}

// Player 1 ------------------------------------------------------------------------------------------------

void Player1EventQueue::add_bomb(std::string_view item) {
    content_bomb += item;
    wait_send_ani_status = true;
}

void Player1EventQueue::add_brick(std::string_view item) {
    content_brick_ani += item;
    wait_send_ani_status = true;
}

void Player1EventQueue::add_enemy(std::string_view item) {
    content_enemy_ani += item;
    wait_send_ani_status = true;
}

void Player1EventQueue::add_shake() {
    // Assigned, not appended: several shakes before one write send a single marker.
    content_chaos = kShakeMarker;
    wait_send_ani_status = true;
}

bool Player1EventQueue::has_pending() const {
    return !content_bomb.empty() || !content_brick_ani.empty() || !content_enemy_ani.empty() ||
           !content_chaos.empty();
}

const EventBatch& Player1EventQueue::begin(std::uint64_t number) {
    // Lowered before anything else, so that a flag raised below survives this call.
    wait_send_ani_status = false;
    if (held_.failed()) {
        // Newer events wait for the next write; ask for it now rather than at the next event.
        if (has_pending())
            wait_send_ani_status = true;
        // `number` goes unused here, as the batch keeps the one it first went out with.
        return held_.resend();
    }
    EventBatch batch;
    batch.text = build_player1_events(content_bomb, content_brick_ani, content_enemy_ani, content_chaos);
    batch.number = number;
    content_bomb.clear();
    content_brick_ani.clear();
    content_enemy_ani.clear();
    content_chaos.clear();
    return held_.send(std::move(batch));
}

void Player1EventQueue::end(bool ok) {
    if (ok) {
        held_.delivered();
    } else {
        held_.lost();
        wait_send_ani_status = true;
    }
    // Covers items added while the write was out, even after a success.
    if (has_pending())
        wait_send_ani_status = true;
}

// Player 2 ------------------------------------------------------------------------------------------------

void Player2EventQueue::add(std::string_view item) {
    content_bomb += item;
    dat_bom_status = true;
}

const EventBatch& Player2EventQueue::begin(std::uint64_t number) {
    dat_bom_status = false;
    if (held_.failed()) {
        if (!content_bomb.empty())
            dat_bom_status = true;
        return held_.resend();
    }
    EventBatch batch;
    // The items are already in sending form, so player 2's text needs no building step.
    batch.text = content_bomb;
    batch.number = number;
    content_bomb.clear();
    return held_.send(std::move(batch));
}

void Player2EventQueue::end(bool ok) {
    if (ok) {
        held_.delivered();
    } else {
        held_.lost();
        dat_bom_status = true;
    }
    if (!content_bomb.empty())
        dat_bom_status = true;
}

}  // namespace kb::battle

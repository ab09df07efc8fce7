/*
 * Runs the blocking store operations inline for stores that don't override the start functions:
 * each calls its virtual counterpart, packs the status and output into one StoreReply, and hands
 * that to the completion before returning.
 */
#include "battle_store.h"

#include <chrono>

namespace kb::server {

Millis steady_millis() {
    // The cast drops the fraction, so 1,999 microseconds count as 1 ms.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void BattleStore::start_read_then_empty(const DataFile& file, const std::optional<Numbered>& ack,
                                        StoreDone done) {
    ReadReply out;
    // Sets only the status; text and number are moved over from the separate ReadReply afterwards.
    StoreReply reply{read_then_empty(file, ack, out)};
    reply.text = std::move(out.text);
    reply.seq = out.seq;
    done(std::move(reply));
}

void BattleStore::start_read(const DataFile& file, StoreDone done) {
    StoreReply reply;
    reply.status = read(file, reply.text);
    // The completion runs on the caller's stack, so a lock held by the caller is still held inside
    // it.
    done(std::move(reply));
}

void BattleStore::start_slot_first(int slot, std::string_view device, std::string_view new_prefix,
                                   StoreDone done) {
    StoreReply reply;
    reply.status = slot_first(slot, device, new_prefix, reply.text);
    done(std::move(reply));
}

void BattleStore::start_slot_conti(int slot, std::string_view device, StoreDone done) {
    StoreReply reply;
    reply.status = slot_conti(slot, device, reply.text);
    done(std::move(reply));
}

void BattleStore::start_slot_read(int slot, StoreDone done) {
    StoreReply reply;
    reply.status = slot_read(slot, reply.text);
    done(std::move(reply));
}

void BattleStore::start_roles(std::string_view prefix, StoreDone done) {
    StoreReply reply;
    // Roles may stay empty even when the status is ok.
    reply.status = roles(prefix, reply.roles);
    done(std::move(reply));
}

}  // namespace kb::server

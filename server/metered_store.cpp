/*
 * Passes store calls on to `inner_` and hands back its status unchanged, adding one to `errors_`
 * when that status is `unavailable`. Calls that return a status are counted on return; those that
 * answer through a callback are counted when the reply comes.
 */
#include "metered_store.h"

namespace kb::server {

StoreStatus MeteredStore::counted(StoreStatus status) {
    // Refusals such as `full` and `too_large` are not counted.
    if (status == StoreStatus::unavailable)
        errors_.fetch_add(1, std::memory_order_relaxed);
    return status;
}

StoreDone MeteredStore::counted(StoreDone done) {
    // The callback holds `this`, so this store must outlive any reply still pending.
    return [this, done = std::move(done)](StoreReply&& reply) {
        // Counted before the reply is moved away to `done`.
        counted(reply.status);
        done(std::move(reply));
    };
}

StoreStatus MeteredStore::write_over(const DataFile& file, std::string_view content) {
    return counted(inner_.write_over(file, content));
}

StoreStatus MeteredStore::append(const DataFile& file, std::string_view content,
                                 const std::optional<Numbered>& batch) {
    return counted(inner_.append(file, content, batch));
}

StoreStatus MeteredStore::read_then_empty(const DataFile& file, const std::optional<Numbered>& ack,
                                          ReadReply& out) {
    return counted(inner_.read_then_empty(file, ack, out));
}

StoreStatus MeteredStore::read(const DataFile& file, std::string& out) {
    return counted(inner_.read(file, out));
}

StoreStatus MeteredStore::empty(std::span<const DataFile> files) {
    // One call adds at most one error, even for several files.
    return counted(inner_.empty(files));
}

StoreStatus MeteredStore::slot_first(int slot, std::string_view device, std::string_view new_prefix,
                                     std::string& reply) {
    return counted(inner_.slot_first(slot, device, new_prefix, reply));
}

StoreStatus MeteredStore::slot_conti(int slot, std::string_view device, std::string& reply) {
    return counted(inner_.slot_conti(slot, device, reply));
}

StoreStatus MeteredStore::slot_read(int slot, std::string& out) {
    return counted(inner_.slot_read(slot, out));
}

StoreStatus MeteredStore::slot_settle(int slot, std::string_view prefix, std::string_view device) {
    return counted(inner_.slot_settle(slot, prefix, device));
}

StoreStatus MeteredStore::roles(std::string_view prefix, std::optional<BattleRoles>& out) {
    // An unknown prefix answered with `ok` and an empty `out` is no error.
    return counted(inner_.roles(prefix, out));
}

}  // namespace kb::server

/*
 * Forwards each store operation to another `BattleStore` and keeps one tally of those answered
 * `unavailable`. A blocking call has its status on return, while a `start_` call learns it later,
 * so there the completion is wrapped by `counted` before the inner store gets it. Calls about the
 * store itself, such as `reachable` and `round_trips`, go straight through and leave the tally
 * alone. The tally is one atomic, so `errors` can be read without a lock while operations are
 * running.
 */
#pragma once

#include <atomic>
#include <cstdint>

#include "battle_store.h"

namespace kb::server {

/// A battle store that counts the operations its inner store could not carry out (Redis out of reach), for
/// the operators' figures; every call is passed on unchanged.
class MeteredStore final : public BattleStore {
  public:
    /// `inner` must outlive this object.
    explicit MeteredStore(BattleStore& inner) : inner_(inner) {}

    StoreStatus write_over(const DataFile& file, std::string_view content) override;
    StoreStatus append(const DataFile& file, std::string_view content,
                       const std::optional<Numbered>& batch) override;
    StoreStatus read_then_empty(const DataFile& file, const std::optional<Numbered>& ack,
                                ReadReply& out) override;
    StoreStatus read(const DataFile& file, std::string& out) override;
    StoreStatus empty(std::span<const DataFile> files) override;
    StoreStatus slot_first(int slot, std::string_view device, std::string_view new_prefix,
                           std::string& reply) override;
    StoreStatus slot_conti(int slot, std::string_view device, std::string& reply) override;
    StoreStatus slot_read(int slot, std::string& out) override;
    StoreStatus slot_settle(int slot, std::string_view prefix, std::string_view device) override;
    StoreStatus roles(std::string_view prefix, std::optional<BattleRoles>& out) override;
    // This and the three calls after it bypass `counted`: a probe that finds Redis away returns
    // its answer without raising `errors`.
    bool reachable() override { return inner_.reachable(); }
    StoreStatus census(StoreCensus& out) override { return inner_.census(out); }
    std::uint64_t round_trips() const override { return inner_.round_trips(); }
    // The listener is handed over unwrapped and the feed belongs to the caller, so changes reach
    // the listener without passing through this object.
    std::unique_ptr<ChangeFeed> watch(FileChanged listener) override {
        return inner_.watch(std::move(listener));
    }

    // Nothing can be counted at this point, since the outcome is not known when the call returns.
    // The wrapper takes over `done`, which must not be used here afterwards; the same holds for
    // each `start_` call below.
    void start_write_over(const DataFile& file, std::string_view content, StoreDone done) override {
        inner_.start_write_over(file, content, counted(std::move(done)));
    }
    void start_append(const DataFile& file, std::string_view content, const std::optional<Numbered>& batch,
                      StoreDone done) override {
        inner_.start_append(file, content, batch, counted(std::move(done)));
    }
    void start_read_then_empty(const DataFile& file, const std::optional<Numbered>& ack,
                               StoreDone done) override {
        inner_.start_read_then_empty(file, ack, counted(std::move(done)));
    }
    void start_read(const DataFile& file, StoreDone done) override {
        inner_.start_read(file, counted(std::move(done)));
    }
    void start_empty(std::span<const DataFile> files, StoreDone done) override {
        inner_.start_empty(files, counted(std::move(done)));
    }
    void start_slot_first(int slot, std::string_view device, std::string_view new_prefix,
                          StoreDone done) override {
        inner_.start_slot_first(slot, device, new_prefix, counted(std::move(done)));
    }
    void start_slot_conti(int slot, std::string_view device, StoreDone done) override {
        inner_.start_slot_conti(slot, device, counted(std::move(done)));
    }
    void start_slot_read(int slot, StoreDone done) override {
        inner_.start_slot_read(slot, counted(std::move(done)));
    }
    void start_slot_settle(int slot, std::string_view prefix, std::string_view device,
                           StoreDone done) override {
        inner_.start_slot_settle(slot, prefix, device, counted(std::move(done)));
    }
    void start_roles(std::string_view prefix, StoreDone done) override {
        inner_.start_roles(prefix, counted(std::move(done)));
    }

    /// Operations answered `unavailable` so far (the operators' own census not counted).
    std::uint64_t errors() const { return errors_.load(std::memory_order_relaxed); }

  private:
    // The argument picks the overload: a status when the outcome is at hand, a completion when it
    // is still to come.
    StoreStatus counted(StoreStatus status);
    /// `done`, counting an `unavailable` on the way.
    StoreDone counted(StoreDone done);

    BattleStore& inner_;
    // Relaxed order is enough for the reader because no other data is published through this
    // number; a reader may see a slightly old value. The atomic also makes the object impossible
    // to copy.
    std::atomic<std::uint64_t> errors_{0};
};

}  // namespace kb::server

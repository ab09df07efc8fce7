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
    bool reachable() override { return inner_.reachable(); }
    StoreStatus census(StoreCensus& out) override { return inner_.census(out); }
    std::uint64_t round_trips() const override { return inner_.round_trips(); }
    std::unique_ptr<ChangeFeed> watch(FileChanged listener) override {
        return inner_.watch(std::move(listener));
    }

    /// Operations answered `unavailable` so far (the operators' own census not counted).
    std::uint64_t errors() const { return errors_.load(std::memory_order_relaxed); }

  private:
    StoreStatus counted(StoreStatus status);

    BattleStore& inner_;
    std::atomic<std::uint64_t> errors_{0};
};

}  // namespace kb::server

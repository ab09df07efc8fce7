/*
 * Lets one test body run against several store implementations: each test is given a StoreKind,
 * and SetUp calls its make function for a store of its own. The store's clock reads the fixture's
 * counter, so time moves only when a test calls advance. The helpers wrap one store call each,
 * record a non-fatal failure if the status is not ok, and return the reply for the test to
 * compare.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "battle_store.h"

namespace kb::server::test {

/// Makes a fresh, empty store with the given limits and clock; null (with `skip_reason` set) when the
/// store cannot be had here.
struct StoreKind {
    std::string name;
    std::function<std::unique_ptr<BattleStore>(const BattleLimits&, StoreClock, std::string& skip_reason)>
        make;
};

inline void PrintTo(const StoreKind& kind, std::ostream* out) {
    *out << kind.name;
}

/// One fresh store per test, on a clock the test moves by hand.
class StoreTest : public ::testing::TestWithParam<StoreKind> {
  protected:
    void SetUp() override {
        std::string skip_reason;
        store = GetParam().make(
            limits, [this] { return now.load(); }, skip_reason);
        // Skipping in SetUp keeps the test body from running, so the helpers can use store without
        // a null check.
        if (!store)
            GTEST_SKIP() << skip_reason;
    }

    void advance(Millis ms) { now += ms; }

    /// File `suffix` of battle number `battle`.
    static DataFile file(int suffix, int battle = 1) {
        // file(3, 2) gives the prefix "b1battle2" with suffix 3.
        return DataFile{"b1battle" + std::to_string(battle), suffix};
    }

    std::string read(const DataFile& f) {
        std::string out;
        EXPECT_EQ(store->read(f, out), StoreStatus::ok);
        return out;
    }
    std::string take(const DataFile& f) {
        ReadReply reply;
        EXPECT_EQ(store->read_then_empty(f, std::nullopt, reply), StoreStatus::ok);
        return reply.text;
    }
    ReadReply take_acked(const DataFile& f, const std::string& device, std::uint64_t ack) {
        ReadReply reply;
        EXPECT_EQ(store->read_then_empty(f, Numbered{device, ack}, reply), StoreStatus::ok);
        return reply;
    }
    std::string press(int slot, const std::string& device, const std::string& new_prefix) {
        std::string reply;
        EXPECT_EQ(store->slot_first(slot, device, new_prefix, reply), StoreStatus::ok);
        return reply;
    }
    std::string poll(int slot, const std::string& device) {
        std::string reply;
        EXPECT_EQ(store->slot_conti(slot, device, reply), StoreStatus::ok);
        return reply;
    }
    std::string slot_text(int slot) {
        std::string out;
        EXPECT_EQ(store->slot_read(slot, out), StoreStatus::ok);
        return out;
    }

    BattleLimits limits;
    // Atomic because a store may ask for the time on several test threads at once.
    std::atomic<Millis> now{1'000'000};
    // Declared after now, so it is destroyed first, while the counter its clock reads still
    // exists.
    std::unique_ptr<BattleStore> store;
};

}  // namespace kb::server::test

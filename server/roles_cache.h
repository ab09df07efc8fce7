#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "battle_store.h"

namespace kb::server {

/// The roles of the battles this server has looked up lately. A battle's roles never change once both
/// players have joined (its prefix is new), so a known answer may be kept; it is kept only a few seconds, so
/// that the store's own look (which keeps its memory of the join alive) still comes often, and never for a
/// battle whose roles are unknown. Safe from any thread.
class RolesCache {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kKeep{5};
    /// Battles kept at most; past it the expired go, or all of them.
    static constexpr std::size_t kCapacity = 4096;

    /// The roles of battle `prefix` when known and fresh.
    std::optional<BattleRoles> find(std::string_view prefix, Clock::time_point now = Clock::now()) const;
    /// Keeps `roles` of battle `prefix` until `now` + `kKeep`.
    void keep(std::string_view prefix, const BattleRoles& roles, Clock::time_point now = Clock::now());

  private:
    struct Entry {
        BattleRoles roles;
        Clock::time_point until;
    };
    /// Looks up by a view of the prefix, without making a string of it.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
};

}  // namespace kb::server

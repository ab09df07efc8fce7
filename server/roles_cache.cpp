/*
 * Holds battles' roles for `kKeep` under one mutex; `find` skips expired entries and leaves their
 * removal to `keep`.
 */
#include "roles_cache.h"

namespace kb::server {

std::optional<BattleRoles> RolesCache::find(std::string_view prefix, Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(prefix);
    if (it == entries_.end() || it->second.until <= now)
        return std::nullopt;
    return it->second.roles;
}

void RolesCache::keep(std::string_view prefix, const BattleRoles& roles, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kCapacity) {
        std::erase_if(entries_, [&](const auto& entry) { return entry.second.until <= now; });
        // With nothing expired to drop, live entries go too, so the map never outgrows
        // `kCapacity`.
        if (entries_.size() >= kCapacity)
            entries_.clear();
    }
    // Keeping a prefix again replaces its roles and restarts its time.
    entries_.insert_or_assign(std::string(prefix), Entry{roles, now + kKeep});
}

}  // namespace kb::server

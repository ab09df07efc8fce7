/*
 * Remembers when each prefix was last counted; `due` just looks, so a caller has to follow a
 * successful count with `note`.
 */
#include "recent_prefixes.h"

namespace kb::server {

bool RecentPrefixes::due(const std::string& prefix, Millis now) {
    std::lock_guard lock(mutex_);
    auto it = noted_.find(prefix);
    return it == noted_.end() || now - it->second >= interval_;
}

void RecentPrefixes::note(const std::string& prefix, Millis now) {
    std::lock_guard lock(mutex_);
    // The map is walked at most once an interval, which keeps the other notes cheap; `due` checks
    // the age itself and does not rely on the sweep.
    if (now - swept_ >= interval_) {
        swept_ = now;
        std::erase_if(noted_, [&](const auto& entry) { return now - entry.second >= interval_; });
    }
    noted_[prefix] = now;
}

}  // namespace kb::server

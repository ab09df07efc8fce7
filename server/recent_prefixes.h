#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "battle_store.h"

namespace kb::server {

/// The battles this server has counted in a shared budget lately, so that it counts each one again at most
/// once an interval rather than at every request. Holds only what was noted within the interval; safe from
/// any thread.
class RecentPrefixes {
  public:
    /// `interval` in ms, above 0.
    explicit RecentPrefixes(Millis interval) : interval_(interval) {}

    /// True when `prefix` was not noted within the interval before `now`: it is due to be counted again.
    bool due(const std::string& prefix, Millis now);
    /// `prefix` was counted at `now`.
    void note(const std::string& prefix, Millis now);

  private:
    const Millis interval_;
    std::mutex mutex_;
    std::unordered_map<std::string, Millis> noted_;
    Millis swept_ = 0;
};

}  // namespace kb::server

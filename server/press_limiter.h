#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kb::server {

/// Slot presses one client address may make: a bucket of `per_minute` presses per address, refilled
/// evenly over a minute. A player presses a slot, perhaps cancels and presses another: a few a minute. At
/// the default an address cannot keep pressing all nine slots every 30 s.
class PressLimiter {
  public:
    using Clock = std::chrono::steady_clock;
    /// Four presses a minute: two players behind one address each press, cancel and press again.
    static constexpr unsigned kDefaultPerMinute = 4;
    /// Addresses remembered at once; past it the buckets refilled whole are dropped, and while every one
    /// is still in use a press from a new address is let through (a flood of addresses is not bounded here).
    static constexpr std::size_t kMaxClients = 65536;

    /// `per_minute` 0 turns the limit off.
    explicit PressLimiter(unsigned per_minute = kDefaultPerMinute) : per_minute_(per_minute) {}

    /// True when `client` may press now (the press is counted), false when it has pressed too often.
    bool allow(std::string_view client, Clock::time_point now = Clock::now());

  private:
    struct Bucket {
        double presses = 0;  ///< presses left
        Clock::time_point at;
    };
    /// Presses `bucket` has left at `now`, refilled since it was last looked at.
    double refilled(const Bucket& bucket, Clock::time_point now) const;

    const unsigned per_minute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace kb::server

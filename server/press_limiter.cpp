/*
 * Works out each client's allowance from the time elapsed when it presses, so no timer has to
 * refill the buckets.
 */
#include "press_limiter.h"

#include <algorithm>

namespace kb::server {

double PressLimiter::refilled(const Bucket& bucket, Clock::time_point now) const {
    const std::chrono::duration<double> since = now - bucket.at;
    // At 4 a minute an empty bucket gains 15 * 4 / 60 = 1 press in 15 s; the cap keeps an idle
    // client from saving up more than 4.
    return std::min<double>(per_minute_, bucket.presses + since.count() * per_minute_ / 60.0);
}

bool PressLimiter::allow(std::string_view client, Clock::time_point now) {
    if (per_minute_ == 0)
        return true;
    std::lock_guard lock(mutex_);
    auto it = buckets_.find(std::string(client));
    if (it == buckets_.end()) {
        if (buckets_.size() >= kMaxClients)
            std::erase_if(buckets_,
                          [&](const auto& entry) { return refilled(entry.second, now) >= per_minute_; });
        if (buckets_.size() >= kMaxClients)
            return true;
        it = buckets_.emplace(std::string(client), Bucket{static_cast<double>(per_minute_), now}).first;
    }
    Bucket& bucket = it->second;
    bucket.presses = refilled(bucket, now);
    bucket.at = now;
    // The fraction refilled so far and its time are stored already, so a refused press does not
    // set the client back.
    if (bucket.presses < 1)
        return false;
    bucket.presses -= 1;
    return true;
}

}  // namespace kb::server

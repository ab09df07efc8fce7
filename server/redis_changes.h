#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "change_feed.h"
#include "redis_address.h"

namespace kb::server {

/// A subscriber connection to Redis of its own: receives the messages published on the channels that match
/// a pattern and hands each to a callback, on the connection's thread. While Redis is down it connects again
/// every little while; what is published meanwhile is missed.
class RedisChanges final : public ChangeFeed {
  public:
    using Message = std::function<void(std::string_view channel, std::string_view message)>;

    RedisChanges(RedisAddress address, std::string pattern, Message on_message);
    /// Stops the connection's thread (within a tenth of a second); no callback runs after.
    ~RedisChanges() override;

  private:
    void run();

    const RedisAddress address_;
    const std::string pattern_;
    const Message on_message_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace kb::server

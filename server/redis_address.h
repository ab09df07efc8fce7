#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kb::server {

/// Where a Redis server listens: "HOST:PORT" or "unix:PATH".
struct RedisAddress {
    std::string host;  ///< or the socket path when `unix_socket`
    int port = 6379;
    bool unix_socket = false;

    /// Nothing when `text` is neither form.
    static std::optional<RedisAddress> parse(std::string_view text);
};

}  // namespace kb::server

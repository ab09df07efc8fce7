#pragma once

#include <sys/time.h>

#include <optional>
#include <string>
#include <string_view>

struct redisContext;

namespace kb::server {

/// Where a Redis server listens: "HOST:PORT" or "unix:PATH".
struct RedisAddress {
    std::string host;  ///< or the socket path when `unix_socket`
    int port = 6379;
    bool unix_socket = false;

    /// Nothing when `text` is neither form.
    static std::optional<RedisAddress> parse(std::string_view text);
    /// A blocking connection, made within `connect_timeout`, whose commands time out after
    /// `command_timeout`; null when Redis does not answer. The caller frees it with `redisFree`.
    redisContext* connect(const timeval& connect_timeout, const timeval& command_timeout) const;
};

}  // namespace kb::server

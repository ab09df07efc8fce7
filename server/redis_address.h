#pragma once

#include <sys/time.h>

#include <optional>
#include <string>
#include <string_view>

struct redisContext;

namespace kb::server {

/// Every connection to Redis is made within this time ...
inline constexpr timeval kConnectTimeout{0, 500'000};
/// ... and a blocking command on it waits this long for its reply at most.
inline constexpr timeval kCommandTimeout{1, 0};

/// Where a Redis server listens: "HOST:PORT" or "unix:PATH".
struct RedisAddress {
    std::string host;  ///< or the socket path when `unix_socket`
    int port = 6379;
    bool unix_socket = false;
    /// Sent with AUTH on every connection when not empty; never printed.
    std::string password;

    /// Nothing when `text` is neither form.
    static std::optional<RedisAddress> parse(std::string_view text);
    /// A blocking connection, made within `connect_timeout`, whose commands time out after
    /// `command_timeout` (authenticated with `password`, if any); null when Redis does not answer or refuses
    /// the password. The caller frees it with `redisFree`.
    redisContext* connect(const timeval& connect_timeout, const timeval& command_timeout) const;
};

/// The password in the file at `path`: its first line. Nothing (with `error` set) when the file cannot be
/// read, is empty, or is readable by every user of the machine.
std::optional<std::string> load_redis_password(const std::string& path, std::string& error);

}  // namespace kb::server

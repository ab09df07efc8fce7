#include "redis_address.h"

#include <hiredis/hiredis.h>

#include <charconv>

namespace kb::server {

std::optional<RedisAddress> RedisAddress::parse(std::string_view text) {
    RedisAddress address;
    if (text.rfind("unix:", 0) == 0) {
        address.unix_socket = true;
        address.host = std::string(text.substr(5));
        if (address.host.empty())
            return std::nullopt;
        return address;
    }
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    std::string_view port = text.substr(colon + 1);
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), address.port);
    if (ec != std::errc{} || end != port.data() + port.size() || address.port < 1 || address.port > 65535)
        return std::nullopt;
    address.host = std::string(text.substr(0, colon));
    if (address.host.size() > 2 && address.host.front() == '[' && address.host.back() == ']')
        address.host = address.host.substr(1, address.host.size() - 2);
    return address;
}

redisContext* RedisAddress::connect(const timeval& connect_timeout, const timeval& command_timeout) const {
    redisContext* context = unix_socket ? redisConnectUnixWithTimeout(host.c_str(), connect_timeout)
                                        : redisConnectWithTimeout(host.c_str(), port, connect_timeout);
    if (!context || context->err || redisSetTimeout(context, command_timeout) != REDIS_OK) {
        if (context)
            redisFree(context);
        return nullptr;
    }
    return context;
}

}  // namespace kb::server

/*
 * Turns an address text into a `RedisAddress`, reads a password from a file, and opens blocking
 * hiredis connections. `parse` does not fill in the password; whoever builds the address sets it
 * before `connect`, which then authenticates. Failures come back as an empty optional or a null
 * context, with nothing left open.
 */
#include "redis_address.h"

#include <hiredis/hiredis.h>

#include <sys/stat.h>

#include <charconv>
#include <fstream>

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
    // The last colon splits host from port, so "[::1]:6379" gives port 6379 and "[::1]", whose
    // brackets are taken off below.
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    std::string_view port = text.substr(colon + 1);
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), address.port);
    // The end is compared because `from_chars` stops quietly at the first odd character: "6379x"
    // would otherwise pass as 6379.
    if (ec != std::errc{} || end != port.data() + port.size() || address.port < 1 || address.port > 65535)
        return std::nullopt;
    address.host = std::string(text.substr(0, colon));
    if (address.host.size() > 2 && address.host.front() == '[' && address.host.back() == ']')
        address.host = address.host.substr(1, address.host.size() - 2);
    return address;
}

std::optional<std::string> load_redis_password(const std::string& path, std::string& error) {
    struct stat about {};
    // The kind of file is checked before it is opened, since opening a named pipe could block.
    if (::stat(path.c_str(), &about) != 0 || !S_ISREG(about.st_mode)) {
        error = "cannot read the Redis password file " + path;
        return std::nullopt;
    }
    // This looks at the read bit for others; a file readable by its group is accepted.
    if (about.st_mode & S_IROTH) {
        error = "the Redis password file " + path + " is readable by every user; chmod o-r it";
        return std::nullopt;
    }
    std::ifstream in(path);
    std::string password;
    std::getline(in, password);
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    // An empty file makes `getline` fail with the end reached, so it passes here and gets the more
    // exact message below.
    if (!in && !in.eof()) {
        error = "cannot read the Redis password file " + path;
        return std::nullopt;
    }
    if (password.empty()) {
        error = "the Redis password file " + path + " is empty";
        return std::nullopt;
    }
    return password;
}

redisContext* RedisAddress::connect(const timeval& connect_timeout, const timeval& command_timeout) const {
    redisContext* context = unix_socket ? redisConnectUnixWithTimeout(host.c_str(), connect_timeout)
                                        : redisConnectWithTimeout(host.c_str(), port, connect_timeout);
    // hiredis can return a context that carries an error, so a context that is not null still has
    // to be checked and freed.
    if (!context || context->err || redisSetTimeout(context, command_timeout) != REDIS_OK) {
        if (context)
            redisFree(context);
        return nullptr;
    }
    if (!password.empty()) {
        // `%b` takes a pointer and a length, so a password with spaces goes out as one argument.
        auto* reply =
            static_cast<redisReply*>(redisCommand(context, "AUTH %b", password.data(), password.size()));
        // A wrong password comes back as an error reply and a lost connection as null; neither
        // counts as accepted.
        bool accepted = reply && reply->type == REDIS_REPLY_STATUS;
        if (reply)
            freeReplyObject(reply);
        if (!accepted) {
            redisFree(context);
            return nullptr;
        }
    }
    return context;
}

}  // namespace kb::server

#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kb::test {

/// A private `redis-server` child process on a Unix socket in a temporary folder, with no persistence;
/// stopped at the end. Tests that need it skip, saying why, when `redis-server` is not installed.
///
///     if (!kb::test::RedisProcess::available()) GTEST_SKIP() << kb::test::RedisProcess::missing_reason();
///     kb::test::RedisProcess redis;
///     std::string address = redis.address();            // "unix:/tmp/.../redis.sock"
class RedisProcess {
  public:
    /// Starts it with `settings` added to its command line (such as {"--maxmemory", "2mb"}); throws when it
    /// does not come up.
    explicit RedisProcess(std::vector<std::string> settings = {});
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    /// True when a `redis-server` executable is found on the PATH.
    static bool available();
    static std::string missing_reason() {
        return "redis-server is not installed (Debian package redis-server)";
    }

    /// "unix:" and the socket's path, as `kabloom-server --redis` takes it.
    std::string address() const { return "unix:" + socket_; }
    const std::string& socket_path() const { return socket_; }
    /// Stops it (SIGTERM, waits); `start` brings it back on the same socket, empty, with the same settings.
    void stop();
    void start();
    /// The running process (-1 while stopped).
    pid_t pid() const { return pid_; }
    /// Removes every key.
    void flush();

  private:
    TempDir dir_;
    std::string socket_;
    std::vector<std::string> settings_;
    pid_t pid_ = -1;
};

}  // namespace kb::test

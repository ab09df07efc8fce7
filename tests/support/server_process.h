#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace kb::test {

/// A real `kabloom-server` child process on an ephemeral 127.0.0.1 port, stopped with SIGTERM at the end.
///
///     kb::test::ServerProcess server(dir.path());      // serves the files under dir.path()
///     std::string base = server.base_url();             // "http://127.0.0.1:PORT/"
///
/// Its output (one line per request) is collected; `stop()` returns its exit status.
class ServerProcess {
  public:
    /// Starts the server on `root` with extra command-line arguments; throws when it does not come up.
    /// Unless the arguments name a battle secret file, the server gets a fresh one in a folder of its own;
    /// unless they name a port, it picks a free one; unless they name `--slot-presses-per-minute`, presses
    /// are not limited (every test client shares one address). `program` is the executable to run (a
    /// benchmark compares two builds side by side).
    explicit ServerProcess(const std::string& root, std::vector<std::string> extra_args = {},
                           const std::string& program = executable());
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t port() const { return port_; }
    /// The port of the operators' listener (started with `--admin-port`) from its "admin listening on"
    /// line, waiting a few seconds for it; 0 when the server printed none.
    std::uint16_t admin_port() const;
    /// "http://127.0.0.1:PORT/"
    std::string base_url() const;
    /// Lines printed so far (the "listening on" line first), including the line of every request that has
    /// been answered before the call.
    std::vector<std::string> lines() const;
    /// Sends SIGTERM and waits; the exit status as `waitpid` reports it, or -1 when already stopped.
    int stop();
    /// Sends `signal` and waits, as `stop`.
    int stop_with(int signal);
    pid_t pid() const { return pid_; }

    /// Path of the kabloom-server executable built with these tests.
    static std::string executable();

  private:
    void read_output();

    TempDir secret_dir_;
    pid_t pid_ = -1;
    int out_fd_ = -1;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::string partial_;
    std::thread reader_;
};

}  // namespace kb::test

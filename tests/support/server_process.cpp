#include "support/server_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "support/spawn.h"

namespace kb::test {

std::string ServerProcess::executable() {
    return KABLOOM_SERVER_EXE;
}

ServerProcess::ServerProcess(const std::string& root, std::vector<std::string> extra_args,
                             const std::string& program) {
    std::vector<std::string> args = {program, "--bind", "127.0.0.1", "--root", root};
    if (std::find(extra_args.begin(), extra_args.end(), "--port") == extra_args.end()) {
        args.push_back("--port");
        args.push_back("0");
    }
    // Every test client presses from 127.0.0.1: the per-address press limit is off unless a test sets it.
    if (std::find(extra_args.begin(), extra_args.end(), "--slot-presses-per-minute") == extra_args.end()) {
        args.push_back("--slot-presses-per-minute");
        args.push_back("0");
    }
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    if (std::find(extra_args.begin(), extra_args.end(), "--battle-secret-file") == extra_args.end()) {
        args.push_back("--battle-secret-file");
        args.push_back(secret_dir_.file("battle_secret.txt"));
    }
    const SpawnedProgram started = spawn_with_output(args);
    pid_ = started.pid;
    out_fd_ = started.output;

    // Read until the "listening on" line names the port (or the server gives up).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string first;
    while (first.find('\n') == std::string::npos) {
        pollfd p{out_fd_, POLLIN, 0};
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        if (left <= 0 || ::poll(&p, 1, left) <= 0)
            break;
        char buffer[256];
        ssize_t n = ::read(out_fd_, buffer, 1);  // one byte at a time: what follows belongs to the reader
        if (n <= 0)
            break;
        first.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string prefix = "listening on 127.0.0.1:";
    if (first.rfind(prefix, 0) != 0) {
        stop();
        throw std::runtime_error("kabloom-server did not start: " + first);
    }
    port_ = static_cast<std::uint16_t>(std::stoi(first.substr(prefix.size())));
    lines_.push_back(first.substr(0, first.size() - 1));
    reader_ = std::thread([this] { read_output(); });
}

ServerProcess::~ServerProcess() {
    stop();
}

std::string ServerProcess::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::uint16_t ServerProcess::admin_port() const {
    const std::string prefix = "admin listening on 127.0.0.1:";
    // The line follows the public one at once; a bounded wait covers a slow start.
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (const std::string& line : lines()) {
            if (line.rfind(prefix, 0) == 0)
                return static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size())));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

std::vector<std::string> ServerProcess::lines() const {
    // The server writes a request's line before it sends the answer, so once the pipe is empty every
    // request answered so far is in `lines_`: the reader reads only while holding the mutex.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            int pending = 0;
            if (out_fd_ < 0 || ::ioctl(out_fd_, FIONREAD, &pending) != 0 || pending == 0 ||
                std::chrono::steady_clock::now() > deadline) {
                return lines_;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ServerProcess::read_output() {
    char buffer[4096];
    for (;;) {
        // The wait for output happens without the mutex, as holding it here would block `lines`
        // while the server is silent.
        pollfd p{out_fd_, POLLIN, 0};
        if (::poll(&p, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        std::lock_guard lock(mutex_);
        ssize_t n = ::read(out_fd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // End of file comes when the writing end of the pipe is closed, and it ends the thread.
        if (n <= 0)
            break;
        // A read can end in the middle of a line. The remainder stays in `partial_` until its
        // newline arrives.
        partial_.append(buffer, static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = partial_.find('\n')) != std::string::npos) {
            lines_.push_back(partial_.substr(0, nl));
            partial_.erase(0, nl + 1);
        }
    }
}

int ServerProcess::stop() {
    return stop_with(SIGTERM);
}

// Returns the raw status from `waitpid`, to be taken apart with WIFEXITED and the like, or -1 when
// nothing is running.
int ServerProcess::stop_with(int signal) {
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // The reader drains the pipe to its end before the descriptor is closed, so the last lines are
    // kept and it cannot read from a reused number.
    if (reader_.joinable())
        reader_.join();
    if (out_fd_ >= 0)
        ::close(out_fd_);
    out_fd_ = -1;
    return status;
}

}  // namespace kb::test

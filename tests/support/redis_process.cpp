/*
 * Runs a private redis-server as a child process and talks to it over a Unix socket. The
 * constructor starts the child, and start returns only once a PING has been answered, so a test
 * can connect at once. pid_ carries the state: above zero while a child runs, -1 otherwise, which
 * makes a repeated start or stop do nothing. The readiness check and flush both go through ask,
 * which opens a new connection for each command.
 */
#include "support/redis_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/redis_talk.h"

extern char** environ;

namespace kb::test {

namespace {

std::string find_redis_server() {
    return find_on_path("redis-server");
}

/// Sends `command` (inline form) over the socket and reads one reply line.
std::string ask(const std::string& socket_path, const std::string& command) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
    return ask_over(fd, &addr, sizeof addr, command);
}

}  // namespace

bool RedisProcess::available() {
    return !find_redis_server().empty();
}

RedisProcess::RedisProcess(std::vector<std::string> settings)
    : socket_(dir_.file("redis.sock")), settings_(std::move(settings)) {
    start();
}

RedisProcess::~RedisProcess() {
    stop();
}

void RedisProcess::start() {
    if (pid_ > 0)
        return;
    std::string exe = find_redis_server();
    if (exe.empty())
        throw std::runtime_error(missing_reason());
    // Port 0 turns TCP off, so servers of tests running side by side cannot clash over a port.
    std::vector<std::string> args = {
        exe,         "--port",      "0",  "--unixsocket", socket_,  "--unixsocketperm",
        "700",       "--save",      "",   "--appendonly", "no",     "--dir",
        dir_.path(), "--daemonize", "no", "--loglevel",   "warning"};
    args.insert(args.end(), settings_.begin(), settings_.end());
    // These pointers lead into the strings of args, so args must not change from here until the
    // spawn.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number and may leave pid_ unspecified, so it is set back to -1
    // before the throw.
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + exe);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Until the server listens, connecting fails and ask returns an empty string, which counts as
    // not ready yet.
    while (ask(socket_, "PING").rfind("+PONG", 0) != 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // When start was called by the constructor, a throw means the destructor never runs,
            // so the child must be ended here.
            stop();
            throw std::runtime_error("redis-server did not come up on " + socket_);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void RedisProcess::stop() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    // Waiting reaps the child and makes sure it is gone before its socket path is removed and used
    // again.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    std::error_code ec;
    std::filesystem::remove(socket_, ec);
}

void RedisProcess::flush() {
    if (ask(socket_, "FLUSHALL").rfind("+OK", 0) != 0)
        throw std::runtime_error("FLUSHALL failed on " + socket_);
}

}  // namespace kb::test

#include "support/redis_cluster.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "support/redis_talk.h"
#include "support/spawn.h"

namespace kb::test {

namespace {

/// Redis puts a node's cluster bus on its port plus 10000.
constexpr int kBusOffset = 10000;
constexpr int kNodes = 6;

int loopback_socket(int port, sockaddr_in& addr) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    addr = sockaddr_in{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return fd;
}

bool free_port(int port) {
    sockaddr_in addr;
    int fd = loopback_socket(port, addr);
    bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

/// Six ports below the usual ephemeral range whose bus ports are free too, from a random start.
std::vector<int> pick_ports() {
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::vector<int> ports;
        int port = std::uniform_int_distribution<int>(20000, 22000)(random);
        for (int tries = 0; tries < 100 && ports.size() < kNodes; ++tries, ++port) {
            if (free_port(port) && free_port(port + kBusOffset))
                ports.push_back(port);
        }
        if (ports.size() == kNodes)
            return ports;
    }
    throw std::runtime_error("no free loopback ports for a Redis Cluster");
}

/// Runs the cluster script with `args`; true when it exits with 0.
bool run_script(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"/bin/bash", KABLOOM_CLUSTER_SCRIPT};
    command.insert(command.end(), args.begin(), args.end());
    SpawnedProgram program = spawn_with_output(command);
    char buffer[512];
    while (::read(program.output, buffer, sizeof buffer) > 0) {
    }
    ::close(program.output);
    int status = 0;
    ::waitpid(program.pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string ask_redis(int port, const std::string& command) {
    sockaddr_in addr;
    int fd = loopback_socket(port, addr);
    return ask_over(fd, &addr, sizeof addr, command);
}

bool RedisCluster::available() {
    return !find_on_path("redis-server").empty() && !find_on_path("redis-cli").empty();
}

RedisCluster::RedisCluster() {
    // Another test program may take a port between the look and the start: then new ports, a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ports_ = pick_ports();
        std::vector<std::string> args = {"start", dir_.path()};
        for (int port : ports_)
            args.push_back(std::to_string(port));
        if (run_script(args))
            return;
        run_script({"stop", dir_.path()});
    }
    throw std::runtime_error("the Redis Cluster did not come up in " + dir_.path());
}

RedisCluster::~RedisCluster() {
    run_script({"stop", dir_.path()});
}

std::string RedisCluster::seeds() const {
    std::string out;
    for (int port : ports_) {
        // Appended piece by piece: GCC 12 at -O3 misreads a chain of + as an overlapping copy.
        if (!out.empty())
            out.push_back(',');
        out.append("127.0.0.1:").append(std::to_string(port));
    }
    return out;
}

void RedisCluster::kill_node(int port) {
    std::string pidfile = dir_.file("node-" + std::to_string(port) + "/redis.pid");
    std::string text = file_text(pidfile);
    pid_t pid = static_cast<pid_t>(std::atoi(text.c_str()));
    if (pid <= 0)
        throw std::runtime_error("no running node on port " + std::to_string(port));
    ::kill(pid, SIGKILL);
    // The stop at the end must not signal whatever process gets the number next.
    std::remove(pidfile.c_str());
    for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i)
        ::usleep(10'000);
}

std::string RedisCluster::node_id(int port) const {
    std::string reply = ask_redis(port, "CLUSTER MYID");
    // "$40\r\n<id>\r\n"
    std::size_t start = reply.find("\r\n");
    if (reply.empty() || reply[0] != '$' || start == std::string::npos)
        throw std::runtime_error("no node id from port " + std::to_string(port));
    return reply.substr(start + 2, 40);
}

int RedisCluster::replica_of(int master_port) const {
    // One line a replica: "<id> <ip>:<port>@<bus>[,<hostname>] slave <master id> ...".
    std::string reply = ask_redis(master_port, "CLUSTER REPLICAS " + node_id(master_port));
    std::size_t colon = reply.find(':', reply.find(' '));
    return colon == std::string::npos ? 0 : std::atoi(reply.c_str() + colon + 1);
}

void RedisCluster::flush() {
    int flushed = 0;
    for (int port : ports_)
        flushed += ask_redis(port, "FLUSHALL").rfind("+OK", 0) == 0 ? 1 : 0;
    if (flushed == 0)
        throw std::runtime_error("FLUSHALL failed on every node of the cluster");
}

}  // namespace kb::test

// Battle script latency and throughput of real kabloom-server processes on loopback: simulated devices in
// pairs, each device keeping four requests in flight on four keep-alive connections (its state write, its
// event append, the other side's state read and the other side's event read-then-empty), all with our
// device, ack and batch headers. Not a test: it prints figures.
//
//   battle_scripts_bench [--devices 200] [--seconds 5] [--servers 1] [--server-threads 4]
//                        [--client-threads 4] [--redis yes|ADDRESS] [--redis-cluster yes|SEEDS]
//                        [--server-arg ARG]...
//                        [--server-cpus LIST] [--redis-cpus LIST] [--client-cpus LIST] [--frame-ms 0]
//
// By default every connection sends its next request as soon as a reply is in (a closed loop: the figures are
// the servers' saturation, and latency is the 800 requests in flight over the throughput). `--frame-ms 16.7`
// paces each connection as the game does, one request per channel per frame at most, and measures the
// latency of that load.
// The CPU lists ("0-3", "4,6") pin the servers, the private redis-server and the load's own threads, so that
// on one machine the client does not take the cores the servers are measured on.
// `--redis yes` starts a private redis-server on a Unix socket for the run; `--redis ADDRESS` uses that one.
// `--redis-cluster yes` starts a private local cluster (three masters, three replicas, on loopback ports);
// `--redis-cluster HOST:PORT,...` uses that one.
// With several servers (which needs Redis) the devices are spread over them, the two of a pair on different
// servers.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "http_load.h"
#include "support/raw_http.h"
#include "support/redis_cluster.h"
#include "support/redis_process.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace {

using kb::bench::Clock;
using kb::test::form_body;

/// One keep-alive connection of one device, always with one request in flight.
struct Connection : kb::bench::LoadConnection {
    int role = 0;  ///< 0 state write, 1 event append, 2 state read, 3 event read-then-empty
    std::string device;
    std::string prefix;
    bool player_1 = true;
    std::uint64_t number = 0;  ///< the batch sent last, or the seq received last
    std::string request;
};

std::string post(const std::string& script, const std::string& body, const std::string& headers) {
    return "POST /bomber_file/" + script +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body;
}

const std::string& request_of(Connection& c) {
    const std::string device = "X-Kabloom-Device: " + c.device + "\r\n";
    const char* own_state = c.player_1 ? "pl_1_pos.txt" : "_pl_2_event.txt";
    const char* own_events = c.player_1 ? "pl_1_ani.txt" : "_pl_2_bom.txt";
    const char* other_state = c.player_1 ? "_pl_2_event.txt" : "pl_1_pos.txt";
    const char* other_events = c.player_1 ? "_pl_2_bom.txt" : "pl_1_ani.txt";
    switch (c.role) {
        case 0:
            c.request = post("bomber_write_over.php",
                             form_body({{"filename", c.prefix + own_state},
                                        {"content", c.player_1 ? "#pl1+3.25+1+r+3.2#ene+5-3-l++9.5-7-u+2-2-d"
                                                               : "#pl2+15+8.75+d+3.2"}}),
                             device);
            break;
        case 1:
            c.request = post("bomber_keep_then_insert.php",
                             form_body({{"filename", c.prefix + own_events},
                                        {"content", c.player_1 ? "#bom+enable-3-5\n#brick+disable-4-5\n#enemy"
                                                               : "+15-9"}}),
                             device + "X-Kabloom-Batch: " + std::to_string(++c.number) + "\r\n");
            break;
        case 2:
            c.request = "GET /bomber_file/" + c.prefix + other_state + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                        device + "\r\n";
            break;
        default:
            c.request = post("bomber_read_then_empty.php", form_body({{"filename", c.prefix + other_events}}),
                             device + "X-Kabloom-Ack: " + std::to_string(c.number) + "\r\n");
    }
    return c.request;
}

/// Our client's acknowledgement: the number of the last read reply.
void note_seq(Connection& c, std::string_view reply) {
    if (c.role != 3)
        return;
    std::size_t seq = reply.find("X-Kabloom-Seq: ");
    if (seq != std::string_view::npos)
        c.number = std::strtoull(reply.data() + seq + 15, nullptr, 10);
}

/// One request on a fresh connection, read to the end: the reply's body.
std::string once(std::uint16_t port, const std::string& request) {
    int fd = kb::test::connect_loopback(port);
    if (fd < 0)
        return {};
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string in;
    char buffer[4096];
    while (!kb::bench::complete_response(in)) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        in.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::size_t body = in.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : in.substr(body + 4);
}

/// Pins this process's next threads and children to the CPUs of `list` ("0-3,6"); empty leaves them be.
bool pin_to(const std::string& list) {
    if (list.empty())
        return true;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (std::size_t at = 0; at < list.size();) {
        std::size_t comma = list.find(',', at);
        std::string part = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        at = comma == std::string::npos ? list.size() : comma + 1;
        int first = std::atoi(part.c_str());
        std::size_t dash = part.find('-');
        int last = dash == std::string::npos ? first : std::atoi(part.c_str() + dash + 1);
        for (int cpu = first; cpu <= last; ++cpu)
            CPU_SET(cpu, &set);
    }
    if (sched_setaffinity(0, sizeof set, &set) != 0) {
        std::perror("sched_setaffinity");
        return false;
    }
    return true;
}

/// CPU seconds (user and system) process `pid` has used so far.
double cpu_seconds(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f)
        return 0;
    char line[1024] = {};
    std::size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = 0;
    // Fields 14 and 15, counted after the command name's closing parenthesis.
    const char* at = std::strrchr(line, ')');
    unsigned long utime = 0, stime = 0;
    if (!at ||
        std::sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return 0;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
    int devices = 200;
    double seconds = 5;
    double frame_ms = 0;
    int servers = 1;
    int client_threads = 4;
    std::string server_threads = "4";
    std::vector<std::string> server_args;
    std::string redis_address;
    std::string cluster_seeds;
    std::string server_cpus, redis_cpus, client_cpus;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--devices")
            devices = std::atoi(argv[i + 1]);
        else if (a == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (a == "--servers")
            servers = std::atoi(argv[i + 1]);
        else if (a == "--server-threads")
            server_threads = argv[i + 1];
        else if (a == "--client-threads")
            client_threads = std::atoi(argv[i + 1]);
        else if (a == "--server-arg")
            server_args.push_back(argv[i + 1]);
        else if (a == "--redis")
            redis_address = argv[i + 1];
        else if (a == "--redis-cluster")
            cluster_seeds = argv[i + 1];
        else if (a == "--frame-ms")
            frame_ms = std::atof(argv[i + 1]);
        else if (a == "--server-cpus")
            server_cpus = argv[i + 1];
        else if (a == "--redis-cpus")
            redis_cpus = argv[i + 1];
        else if (a == "--client-cpus")
            client_cpus = argv[i + 1];
    }
    devices += devices % 2;

    kb::test::TempDir dir;
    dir.write("root/A_armorix/0_level.txt", "35-20\n");
    // Every simulated device connects from 127.0.0.1, so the per-address cap must allow them all.
    std::vector<std::string> args = {"--quiet",
                                     "--threads",
                                     server_threads,
                                     "--battle-secret-file",
                                     dir.file("battle_secret.txt"),
                                     "--per-client-connections",
                                     std::to_string(4 * devices + 16)};
    args.insert(args.end(), server_args.begin(), server_args.end());
    std::unique_ptr<kb::test::RedisProcess> redis;
    std::unique_ptr<kb::test::RedisCluster> cluster;
    cpu_set_t inherited;
    sched_getaffinity(0, sizeof inherited, &inherited);
    if (redis_address == "yes") {
        if (!pin_to(redis_cpus))
            return 2;
        redis = std::make_unique<kb::test::RedisProcess>();
        redis_address = redis->address();
    }
    if (cluster_seeds == "yes") {
        if (!pin_to(redis_cpus))
            return 2;
        cluster = std::make_unique<kb::test::RedisCluster>();
        cluster_seeds = cluster->seeds();
    }
    if (!cluster_seeds.empty()) {
        args.push_back("--redis-cluster");
        args.push_back(cluster_seeds);
    } else if (!redis_address.empty()) {
        args.push_back("--redis");
        args.push_back(redis_address);
    } else if (servers > 1) {
        std::fprintf(stderr, "several servers need a shared store: add --redis yes\n");
        return 2;
    }
    // Children inherit the affinity they are started with.
    sched_setaffinity(0, sizeof inherited, &inherited);
    if (!pin_to(server_cpus))
        return 2;
    std::vector<std::unique_ptr<kb::test::ServerProcess>> processes;
    for (int s = 0; s < servers; ++s)
        processes.push_back(std::make_unique<kb::test::ServerProcess>(dir.file("root"), args));
    sched_setaffinity(0, sizeof inherited, &inherited);
    if (!pin_to(client_cpus))
        return 2;
    auto port_of = [&](int device) { return processes[static_cast<std::size_t>(device % servers)]->port(); };

    // Pairs meet through the slot scripts, so every battle has a prefix the servers made.
    std::vector<Connection> conns;
    for (int pair = 0; pair < devices / 2; ++pair) {
        std::string slot = "filename=b" + std::to_string(pair % 9 + 1) + ".txt";
        std::string p1 = "p1-" + std::to_string(pair), p2 = "p2-" + std::to_string(pair);
        std::string wait =
            once(port_of(2 * pair), post("bomber_read_battle_first.php", slot,
                                         "X-Kabloom-Device: " + p1 + "\r\nConnection: close\r\n"));
        std::string join =
            once(port_of(2 * pair + 1), post("bomber_read_battle_first.php", slot,
                                             "X-Kabloom-Device: " + p2 + "\r\nConnection: close\r\n"));
        if (wait.rfind("wait+", 0) != 0 || join != "join+" + wait.substr(5)) {
            std::fprintf(stderr, "pair %d did not meet: %s / %s\n", pair, wait.c_str(), join.c_str());
            return 1;
        }
        for (int d = 0; d < 2; ++d) {
            for (int role = 0; role < 4; ++role) {
                Connection c;
                c.fd = kb::test::connect_loopback(port_of(2 * pair + d));
                if (c.fd < 0) {
                    std::perror("connect");
                    return 1;
                }
                c.role = role;
                c.device = d == 0 ? p1 : p2;
                c.player_1 = d == 0;
                c.prefix = wait.substr(5);
                conns.push_back(std::move(c));
            }
        }
    }

    // The connections are dealt out to the client threads, each with its own epoll loop.
    std::vector<std::vector<Connection>> shares(static_cast<std::size_t>(client_threads));
    for (std::size_t i = 0; i < conns.size(); ++i)
        shares[i % shares.size()].push_back(std::move(conns[i]));
    std::vector<kb::bench::LoadResult> results(shares.size());
    auto server_cpu = [&] {
        double total = 0;
        for (auto& p : processes)
            total += cpu_seconds(p->pid());
        return total;
    };
    double cpu_before = server_cpu();
    auto pace =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(frame_ms));
    auto start = Clock::now();
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < shares.size(); ++t)
        threads.emplace_back(
            [&, t] { kb::bench::keep_in_flight(shares[t], end, request_of, note_seq, results[t], pace); });
    for (auto& thread : threads)
        thread.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    double cpu_used = server_cpu() - cpu_before;
    for (auto& share : shares) {
        for (auto& c : share)
            ::close(c.fd);
    }
    processes.clear();

    kb::bench::LoadResult all;
    for (auto& r : results) {
        all.latencies_us.insert(all.latencies_us.end(), r.latencies_us.begin(), r.latencies_us.end());
        all.errors += r.errors;
    }
    std::sort(all.latencies_us.begin(), all.latencies_us.end());
    std::printf(
        "%s store, devices %d (4 requests in flight each%s), servers %d x %s threads, %.1f s: %zu requests, "
        "%.0f requests/s, errors %zu\n",
        !cluster_seeds.empty()  ? "redis cluster"
        : redis_address.empty() ? "memory"
                                : "redis",
        devices, frame_ms > 0 ? ", paced" : "", servers, server_threads.c_str(), elapsed,
        all.latencies_us.size(), static_cast<double>(all.latencies_us.size()) / elapsed, all.errors);
    std::printf("latency p50 %.0f us, p99 %.0f us, max %.0f us\n", kb::bench::quantile(all.latencies_us, 0.5),
                kb::bench::quantile(all.latencies_us, 0.99),
                all.latencies_us.empty() ? 0.0 : all.latencies_us.back());
    double count = static_cast<double>(std::max<std::size_t>(all.latencies_us.size(), 1));
    std::printf("server CPU %.1f us per request (%.0f%% of a core)\n", cpu_used * 1e6 / count,
                100 * cpu_used / elapsed);
    return all.errors == 0 ? 0 : 1;
}

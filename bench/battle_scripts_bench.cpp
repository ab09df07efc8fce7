// Battle script latency and throughput of real kabloom-server processes on loopback: simulated devices in
// pairs, each device with four keep-alive connections (its state write, its event append, the other side's
// state read and the other side's event read-then-empty), all with our device, ack and batch headers. Not a
// test: it prints figures.
//
//   battle_scripts_bench [--devices 200] [--seconds 5] [--stores memory,1,2,4] [--rounds 1]
//                        [--server-exe PATH]... [--server-threads 4] [--client-threads 4] [--match]
//                        [--frame-ms 0] [--large-readers 0] [--redis ADDRESS] [--redis-cluster yes|SEEDS]
//                        [--server-arg ARG]... [--server-cpus LIST] [--redis-cpus LIST] [--client-cpus LIST]
//
// By default every connection sends its next request as soon as a reply is in (a closed loop: the figures are
// the servers' saturation, and latency is the 800 requests in flight over the throughput). `--frame-ms 16.7`
// paces each connection as the game does, one request per channel per frame at most, and measures the
// latency of that load. `--match` plays the game's own pattern over a whole match, paced by frames: both
// players walk (a state write every frame), bomb (a state write every frame and an event now and then) and
// stand idle (nothing to write), in turns that differ between the two, while reading the other's files every
// frame; it prints the requests per second per device that come of it.
// `--large-readers N` adds N connections reading a 1 MiB battle file in a closed loop beside the devices,
// whose requests are then the small ones: their median says whether they wait behind the large replies.
//
// `--stores` lists the runs: "memory" (one server, its own store) and a number of servers on one private
// redis-server (on a Unix socket, fresh for each run; `--redis ADDRESS` uses that one instead). Each store
// runs once per `--server-exe` (default: the server built with this benchmark) and the whole list is repeated
// `--rounds` times, the executables alternating, so that builds are compared side by side on a noisy machine;
// the summary gives each figure's median over the rounds.
// The CPU lists ("0-3", "4,6") pin the servers, the private redis-server and the load's own threads, so that
// on one machine the client does not take the cores the servers are measured on. With several servers the
// devices are spread over them, the two of a pair on different servers.
// `--redis-cluster yes` puts the Redis runs on a private local cluster instead (three masters, three
// replicas, on loopback ports, fresh for each run); `--redis-cluster HOST:PORT,...` uses that one.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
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
    int role = 0;  ///< 0 state write, 1 event append, 2 state read, 3 event read-then-empty, 4 large read
    std::string device;
    /// In the match's pattern: the frame (on a clock shared by every device) this device's turns start from.
    std::optional<Clock::time_point> match_start;
    Clock::duration frame{};
    std::string prefix;
    bool player_1 = true;
    std::uint64_t number = 0;  ///< the batch sent last, or the seq received last
    std::string request;
};

/// The match's turns, in frames: walking, then bombing, then idle, over and over (10 s at 60 frames/s).
constexpr long kWalkFrames = 300, kBombFrames = 120, kIdleFrames = 180;
constexpr long kMatchCycle = kWalkFrames + kBombFrames + kIdleFrames;
/// While bombing, a bomb every half second.
constexpr long kFramesPerBomb = 30;

/// Whether `c` has something to send this frame in the match's pattern (reads always have).
bool in_turn(const Connection& c) {
    if (!c.match_start || c.role >= 2)
        return true;
    long frame = static_cast<long>((Clock::now() - *c.match_start) / c.frame);
    long at = frame % kMatchCycle;
    bool walking = at < kWalkFrames;
    bool bombing = !walking && at < kWalkFrames + kBombFrames;
    if (c.role == 0)
        return walking || bombing;
    return bombing && at % kFramesPerBomb == 0;
}

const std::string& request_of(Connection& c) {
    if (!in_turn(c)) {
        c.request.clear();
        return c.request;
    }
    if (c.role == 4)
        return c.request;  // the large read, made once
    const std::string device = "X-Kabloom-Device: " + c.device + "\r\n";
    const char* own_state = c.player_1 ? "pl_1_pos.txt" : "_pl_2_event.txt";
    const char* own_events = c.player_1 ? "pl_1_ani.txt" : "_pl_2_bom.txt";
    const char* other_state = c.player_1 ? "_pl_2_event.txt" : "pl_1_pos.txt";
    const char* other_events = c.player_1 ? "_pl_2_bom.txt" : "pl_1_ani.txt";
    switch (c.role) {
        case 0:
            c.request = kb::bench::battle_post(
                "bomber_write_over.php",
                form_body({{"filename", c.prefix + own_state},
                           {"content", c.player_1 ? "#pl1+3.25+1+r+3.2#ene+5-3-l++9.5-7-u+2-2-d"
                                                  : "#pl2+15+8.75+d+3.2"}}),
                device);
            break;
        case 1:
            c.request = kb::bench::battle_post(
                "bomber_keep_then_insert.php",
                form_body(
                    {{"filename", c.prefix + own_events},
                     {"content", c.player_1 ? "#bom+enable-3-5\n#brick+disable-4-5\n#enemy" : "+15-9"}}),
                device + "X-Kabloom-Batch: " + std::to_string(++c.number) + "\r\n");
            break;
        case 2:
            c.request = "GET /bomber_file/" + c.prefix + other_state + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                        device + "\r\n";
            break;
        default:
            c.request = kb::bench::battle_post(
                "bomber_read_then_empty.php", form_body({{"filename", c.prefix + other_events}}),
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

struct Options {
    int devices = 200;
    double seconds = 5;
    double frame_ms = 0;
    bool match = false;
    int large_readers = 0;
    int client_threads = 4;
    std::string server_threads = "4";
    std::vector<std::string> server_args;
    std::string redis_address;  ///< empty: a private redis-server per run
    std::string cluster_seeds;  ///< "yes": a private local cluster per run; else a cluster's seeds, or none
    std::string server_cpus, redis_cpus, client_cpus;
};

/// What one run measured.
struct Figures {
    bool ok = false;
    std::size_t requests = 0, errors = 0;
    double per_second = 0, per_device = 0;
    double p50_us = 0, p99_us = 0, max_us = 0;
    double cpu_us = 0;            ///< server CPU per request (the devices' requests and the large reads)
    double redis_cpu_us = 0;      ///< the private redis-server's CPU per request
    double large_per_second = 0;  ///< the large reads
};

/// Appends `text` to the data file `file` (a prefix and a name) through `port`, in bodies of 60,000 bytes, up
/// to `bytes`: the large file the large readers read.
bool fill_large_file(std::uint16_t port, const std::string& file, const std::string& device,
                     std::size_t bytes) {
    const std::string chunk(60'000, 'x');
    for (std::size_t made = 0; made + chunk.size() <= bytes; made += chunk.size()) {
        std::string reply =
            once(port, kb::bench::battle_post("bomber_keep_then_insert.php",
                                              form_body({{"filename", file}, {"content", chunk}}),
                                              "X-Kabloom-Device: " + device + "\r\nConnection: close\r\n"));
        if (reply != "")
            return false;
    }
    return true;
}

/// One run: `servers` processes of `program` (0: one server with its store in memory), the devices' load for
/// the options' time.
Figures run_once(const Options& o, const std::string& program, int servers) {
    Figures figures;
    const bool shared = servers > 0;
    servers = std::max(servers, 1);
    kb::test::TempDir dir;
    dir.write("root/A_armorix/0_level.txt", "35-20\n");
    // Every simulated device connects from 127.0.0.1, so the per-address cap must allow them all.
    std::vector<std::string> args = {"--quiet",
                                     "--threads",
                                     o.server_threads,
                                     "--battle-secret-file",
                                     dir.file("battle_secret.txt"),
                                     "--per-client-connections",
                                     std::to_string(4 * o.devices + o.large_readers + 16)};
    args.insert(args.end(), o.server_args.begin(), o.server_args.end());
    std::unique_ptr<kb::test::RedisProcess> redis;
    std::unique_ptr<kb::test::RedisCluster> cluster;
    cpu_set_t inherited;
    sched_getaffinity(0, sizeof inherited, &inherited);
    std::string redis_address = o.redis_address;
    if (shared && redis_address.empty() && o.cluster_seeds.empty()) {
        if (!pin_to(o.redis_cpus))
            return figures;
        redis = std::make_unique<kb::test::RedisProcess>();
        redis_address = redis->address();
    }
    std::string cluster_seeds = o.cluster_seeds;
    if (shared && cluster_seeds == "yes") {
        if (!pin_to(o.redis_cpus))
            return figures;
        cluster = std::make_unique<kb::test::RedisCluster>();
        cluster_seeds = cluster->seeds();
    }
    if (shared && !cluster_seeds.empty()) {
        args.push_back("--redis-cluster");
        args.push_back(cluster_seeds);
    } else if (shared) {
        args.push_back("--redis");
        args.push_back(redis_address);
    }
    // Children inherit the affinity they are started with.
    sched_setaffinity(0, sizeof inherited, &inherited);
    if (!pin_to(o.server_cpus))
        return figures;
    std::vector<std::unique_ptr<kb::test::ServerProcess>> processes;
    for (int s = 0; s < servers; ++s)
        processes.push_back(std::make_unique<kb::test::ServerProcess>(dir.file("root"), args, program));
    sched_setaffinity(0, sizeof inherited, &inherited);
    if (!pin_to(o.client_cpus))
        return figures;
    auto port_of = [&](int device) { return processes[static_cast<std::size_t>(device % servers)]->port(); };

    // Pairs meet through the slot scripts, so every battle has a prefix the servers made; the large file
    // lies in a battle of its own, after the devices' pairs.
    const int pairs = o.devices / 2 + (o.large_readers > 0 ? 1 : 0);
    const auto epoch = Clock::now();
    const auto frame =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(o.frame_ms));
    std::vector<Connection> conns;
    for (int pair = 0; pair < pairs; ++pair) {
        std::string slot = "filename=b" + std::to_string(pair % 9 + 1) + ".txt";
        std::string p1 = "p1-" + std::to_string(pair), p2 = "p2-" + std::to_string(pair);
        std::string wait =
            once(port_of(2 * pair),
                 kb::bench::battle_post("bomber_read_battle_first.php", slot,
                                        "X-Kabloom-Device: " + p1 + "\r\nConnection: close\r\n"));
        std::string join =
            once(port_of(2 * pair + 1),
                 kb::bench::battle_post("bomber_read_battle_first.php", slot,
                                        "X-Kabloom-Device: " + p2 + "\r\nConnection: close\r\n"));
        if (wait.rfind("wait+", 0) != 0 || join != "join+" + wait.substr(5)) {
            std::fprintf(stderr, "pair %d did not meet: %s / %s\n", pair, wait.c_str(), join.c_str());
            return figures;
        }
        const std::string prefix = wait.substr(5);
        if (pair == o.devices / 2) {
            const std::string large = prefix + "pl_1_ani.txt";
            if (!fill_large_file(port_of(0), large, p1, 1'040'000)) {
                std::fprintf(stderr, "the large file could not be written\n");
                return figures;
            }
            for (int r = 0; r < o.large_readers; ++r) {
                Connection c;
                c.fd = kb::test::connect_loopback(port_of(r));
                c.role = 4;
                c.request = "GET /bomber_file/" + large +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Kabloom-Device: " + p2 + "\r\n\r\n";
                conns.push_back(std::move(c));
            }
            break;
        }
        for (int d = 0; d < 2; ++d) {
            for (int role = 0; role < 4; ++role) {
                Connection c;
                c.fd = kb::test::connect_loopback(port_of(2 * pair + d));
                c.role = role;
                c.device = d == 0 ? p1 : p2;
                c.player_1 = d == 0;
                c.prefix = prefix;
                if (o.match) {
                    // The two players of a pair, and the pairs, take their turns at different times.
                    c.frame = frame;
                    c.match_start = epoch - frame * ((pair * 37 + d * kMatchCycle / 2) % kMatchCycle);
                }
                conns.push_back(std::move(c));
            }
        }
    }
    for (const Connection& c : conns) {
        if (c.fd < 0) {
            std::perror("connect");
            return figures;
        }
    }

    // The connections are dealt out to the client threads, each with its own epoll loop; the large readers
    // have a thread of their own, unpaced.
    std::vector<std::vector<Connection>> shares(static_cast<std::size_t>(o.client_threads));
    std::vector<Connection> large;
    for (auto& c : conns) {
        if (c.role == 4)
            large.push_back(std::move(c));
        else
            shares[static_cast<std::size_t>(&c - conns.data()) % shares.size()].push_back(std::move(c));
    }
    std::vector<kb::bench::LoadResult> results(shares.size());
    kb::bench::LoadResult large_result;
    auto server_cpu = [&] {
        double total = 0;
        for (auto& p : processes)
            total += cpu_seconds(p->pid());
        return total;
    };
    double cpu_before = server_cpu();
    double redis_before = redis ? cpu_seconds(redis->pid()) : 0;
    auto start = Clock::now();
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < shares.size(); ++t)
        threads.emplace_back(
            [&, t] { kb::bench::keep_in_flight(shares[t], end, request_of, note_seq, results[t], frame); });
    if (!large.empty())
        threads.emplace_back(
            [&] { kb::bench::keep_in_flight(large, end, request_of, note_seq, large_result); });
    for (auto& thread : threads)
        thread.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    double cpu_used = server_cpu() - cpu_before;
    double redis_used = redis ? cpu_seconds(redis->pid()) - redis_before : 0;
    for (auto& share : shares) {
        for (auto& c : share)
            ::close(c.fd);
    }
    for (auto& c : large)
        ::close(c.fd);
    processes.clear();

    kb::bench::LoadResult all;
    for (auto& r : results) {
        all.latencies_us.insert(all.latencies_us.end(), r.latencies_us.begin(), r.latencies_us.end());
        all.errors += r.errors;
    }
    std::sort(all.latencies_us.begin(), all.latencies_us.end());
    figures.ok = true;
    figures.requests = all.latencies_us.size();
    figures.errors = all.errors + large_result.errors;
    figures.per_second = static_cast<double>(figures.requests) / elapsed;
    figures.per_device = figures.per_second / o.devices;
    figures.p50_us = kb::bench::quantile(all.latencies_us, 0.5);
    figures.p99_us = kb::bench::quantile(all.latencies_us, 0.99);
    figures.max_us = all.latencies_us.empty() ? 0.0 : all.latencies_us.back();
    figures.large_per_second = static_cast<double>(large_result.latencies_us.size()) / elapsed;
    double count =
        static_cast<double>(std::max<std::size_t>(figures.requests + large_result.latencies_us.size(), 1));
    figures.cpu_us = cpu_used * 1e6 / count;
    figures.redis_cpu_us = redis_used * 1e6 / count;
    return figures;
}

std::string store_name(int servers) {
    return servers == 0 ? "memory" : "redis x" + std::to_string(servers);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::vector<int> stores;
    std::vector<std::string> programs;
    int rounds = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        std::string v = argv[i + 1];
        if (a == "--devices")
            o.devices = std::atoi(v.c_str());
        else if (a == "--seconds")
            o.seconds = std::atof(v.c_str());
        else if (a == "--servers")  // the older spelling of one Redis run
            stores = {std::atoi(v.c_str())};
        else if (a == "--stores") {
            stores.clear();
            for (std::size_t at = 0; at <= v.size();) {
                std::size_t comma = std::min(v.find(',', at), v.size());
                std::string item = v.substr(at, comma - at);
                stores.push_back(item == "memory" ? 0 : std::atoi(item.c_str()));
                at = comma + 1;
            }
        } else if (a == "--rounds")
            rounds = std::max(1, std::atoi(v.c_str()));
        else if (a == "--server-exe")
            programs.push_back(v);
        else if (a == "--server-threads")
            o.server_threads = v;
        else if (a == "--client-threads")
            o.client_threads = std::atoi(v.c_str());
        else if (a == "--server-arg")
            o.server_args.push_back(v);
        else if (a == "--redis")
            o.redis_address = v == "yes" ? std::string() : v;
        else if (a == "--redis-cluster")
            o.cluster_seeds = v;
        else if (a == "--frame-ms")
            o.frame_ms = std::atof(v.c_str());
        else if (a == "--match")
            o.match = v == "yes";
        else if (a == "--large-readers")
            o.large_readers = std::atoi(v.c_str());
        else if (a == "--server-cpus")
            o.server_cpus = v;
        else if (a == "--redis-cpus")
            o.redis_cpus = v;
        else if (a == "--client-cpus")
            o.client_cpus = v;
    }
    o.devices += o.devices % 2;
    if (o.match && o.frame_ms <= 0)
        o.frame_ms = 1000.0 / 60;
    if (stores.empty())
        stores = {0};
    if (programs.empty())
        programs = {kb::test::ServerProcess::executable()};

    std::map<std::pair<int, std::size_t>, std::vector<Figures>> all;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        for (int servers : stores) {
            for (std::size_t p = 0; p < programs.size(); ++p) {
                // Alternate which build goes first, so neither always runs on a machine warmed by the other.
                std::size_t which = round % 2 == 0 ? p : programs.size() - 1 - p;
                Figures f = run_once(o, programs[which], servers);
                ok = ok && f.ok && f.errors == 0;
                std::printf(
                    "round %d, %s, build %zu: %zu requests, %.0f requests/s (%.1f per device), p50 %.0f us, "
                    "p99 %.0f us, max %.0f us, server CPU %.1f us per request, Redis CPU %.1f us, large "
                    "reads %.0f/s, "
                    "errors %zu\n",
                    round + 1, store_name(servers).c_str(), which + 1, f.requests, f.per_second, f.per_device,
                    f.p50_us, f.p99_us, f.max_us, f.cpu_us, f.redis_cpu_us, f.large_per_second, f.errors);
                std::fflush(stdout);
                all[{servers, which}].push_back(f);
            }
        }
    }
    std::printf("\nmedians over %d round(s); %d devices%s%s, %d large readers, %s server threads\n", rounds,
                o.devices, o.match ? ", the match's pattern" : "",
                o.frame_ms > 0 ? ", paced" : ", closed loop", o.large_readers, o.server_threads.c_str());
    for (std::size_t p = 0; p < programs.size(); ++p)
        std::printf("build %zu: %s\n", p + 1, programs[p].c_str());
    std::printf("%-10s %-6s %12s %12s %10s %10s %14s\n", "store", "build", "requests/s", "per device",
                "p50 us", "p99 us", "CPU us/request");
    for (int servers : stores) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            auto& runs = all[{servers, p}];
            auto pick = [&](double Figures::*field) {
                std::vector<double> values;
                for (const Figures& f : runs)
                    values.push_back(f.*field);
                return median(values);
            };
            std::printf("%-10s %-6zu %12.0f %12.1f %10.0f %10.0f %14.1f %14.1f\n",
                        store_name(servers).c_str(), p + 1, pick(&Figures::per_second),
                        pick(&Figures::per_device), pick(&Figures::p50_us), pick(&Figures::p99_us),
                        pick(&Figures::cpu_us), pick(&Figures::redis_cpu_us));
        }
    }
    return ok ? 0 : 1;
}

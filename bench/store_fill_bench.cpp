// A long fill of the battle store by hostile clients, to see that the server holds its budget: a real
// kabloom-server on loopback (its own memory, or a private redis-server with a maxmemory) and connections
// that each keep one request in flight for `--seconds`: slot presses from ever new device ids that never
// poll, appends to files nobody reads, reads-then-empty that never acknowledge their replies (so the server
// keeps every reply), write-overs and plain reads of the battles the presses handed out. Every `--every`
// seconds it prints the server's resident size, Redis's used_memory, the battles the store holds, and the
// answers of that period by kind. Not a test: it prints figures.
//
//   store_fill_bench [--seconds 600] [--every 30] [--redis yes|no] [--maxmemory 64mb] [--connections 64]
//                    [--server-arg ARG]...
//
// By default the server keeps its own budget (--max-battles 1000, --max-stored-bytes 64 MiB) and lets one
// address press 6000 times a minute, so that both the budget (503) and the press limit (429) answer.
// Pin it with taskset: the server and Redis inherit its CPUs.
#include <hiredis/hiredis.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "http_load.h"
#include "support/raw_http.h"
#include "support/redis_process.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace {

using kb::bench::Clock;
using kb::test::form_body;

constexpr std::array<const char*, 6> kSuffixes = {"gen.txt",      "_check_ready_2.txt", "pl_1_pos.txt",
                                                  "pl_1_ani.txt", "_pl_2_event.txt",    "_pl_2_bom.txt"};
// By suffix: the files each player writes (appends, write-overs) and reads then empties, as the server checks
// once a battle's two devices are known.
constexpr std::array<int, 3> kWrites1 = {0, 2, 3};
constexpr std::array<int, 3> kWrites2 = {1, 4, 5};
constexpr std::array<int, 2> kTakes1 = {4, 5};
constexpr std::array<int, 3> kTakes2 = {0, 2, 3};

/// A battle a press handed out, and the device that has it.
struct Held {
    std::string prefix;
    std::string device;
    int player = 1;
};

/// What the connections of one client thread share: the battles they were given, and the answers counted.
struct Share {
    std::vector<Held> battles;  ///< the latest, at most `kKept`
    std::size_t next = 0;       ///< where the next one goes once full
    std::mt19937 random;
    std::uint64_t pressed = 0;  ///< presses made, for fresh device ids
    int thread = 0;
    std::array<std::uint64_t, 6> answers{};  ///< 200, 503 full, 503 unavailable, 429, 413, other
    static constexpr std::size_t kKept = 4096;

    void keep(Held held) {
        if (battles.size() < kKept) {
            battles.push_back(std::move(held));
        } else {
            battles[next] = std::move(held);
            next = (next + 1) % kKept;
        }
    }
};

struct Connection : kb::bench::LoadConnection {
    int kind = 0;  ///< 0 press, 1 append, 2 read then empty without acknowledging, 3 write-over, 4 GET
    Share* share = nullptr;
    std::uint64_t batch = 0;
    std::string pressing_device;  ///< the id of the press in flight
    std::string request;
};

template <std::size_t N>
int pick(const std::array<int, N>& files, std::mt19937& random) {
    return files[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

const std::string& request_of(Connection& c) {
    Share& s = *c.share;
    static const std::string kAppended(16 * 1024, 'e');
    static const std::string kWritten(32 * 1024, 'w');
    if (c.kind == 0 || s.battles.empty()) {
        c.pressing_device = "fill-" + std::to_string(s.thread) + "-" + std::to_string(++s.pressed);
        const int slot = std::uniform_int_distribution<int>(1, 9)(s.random);
        c.request = kb::bench::battle_post("bomber_read_battle_first.php",
                                           form_body({{"filename", "b" + std::to_string(slot) + ".txt"}}),
                                           "X-Kabloom-Device: " + c.pressing_device + "\r\n");
        return c.request;
    }
    const Held& held =
        s.battles[std::uniform_int_distribution<std::size_t>(0, s.battles.size() - 1)(s.random)];
    const std::string device = "X-Kabloom-Device: " + held.device + "\r\n";
    const bool first = held.player == 1;
    switch (c.kind) {
        case 1: {
            const int file = first ? pick(kWrites1, s.random) : pick(kWrites2, s.random);
            c.request = kb::bench::battle_post(
                "bomber_keep_then_insert.php",
                form_body({{"filename", held.prefix + kSuffixes[file]}, {"content", kAppended}}),
                device + "X-Kabloom-Batch: " + std::to_string(++c.batch) + "\r\n");
            break;
        }
        case 2: {
            const int file = first ? pick(kTakes1, s.random) : pick(kTakes2, s.random);
            c.request = kb::bench::battle_post("bomber_read_then_empty.php",
                                               form_body({{"filename", held.prefix + kSuffixes[file]}}),
                                               device + "X-Kabloom-Ack: 0\r\n");
            break;
        }
        case 3: {
            const int file = first ? pick(kWrites1, s.random) : pick(kWrites2, s.random);
            c.request = kb::bench::battle_post(
                "bomber_write_over.php",
                form_body({{"filename", held.prefix + kSuffixes[file]}, {"content", kWritten}}), device);
            break;
        }
        default: {
            const int file = std::uniform_int_distribution<int>(0, 5)(s.random);
            c.request = "GET /bomber_file/" + held.prefix + kSuffixes[file] +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + device + "\r\n";
        }
    }
    return c.request;
}

void on_reply(Connection& c, std::string_view reply) {
    Share& s = *c.share;
    const int status = reply.size() > 12 ? std::atoi(std::string(reply.substr(9, 3)).c_str()) : 0;
    std::size_t at = reply.find("\r\n\r\n");
    std::string_view body = at == std::string_view::npos ? std::string_view{} : reply.substr(at + 4);
    if (status == 200) {
        ++s.answers[0];
        if (c.request.rfind("POST /bomber_file/bomber_read_battle_first.php", 0) == 0) {
            const bool waits = body.rfind("wait+", 0) == 0;
            if (waits || body.rfind("join+", 0) == 0)
                s.keep(Held{std::string(body.substr(5)), c.pressing_device, waits ? 1 : 2});
        }
    } else if (status == 503) {
        ++s.answers[body.find("full") != std::string_view::npos ? 1 : 2];
    } else if (status == 429) {
        ++s.answers[3];
    } else if (status == 413) {
        ++s.answers[4];
    } else {
        ++s.answers[5];
    }
}

/// The resident size of process `pid` in KiB, from /proc.
long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

/// Redis's used_memory in bytes, or -1.
long long redis_used_memory(const std::string& socket_path) {
    std::unique_ptr<redisContext, decltype(&redisFree)> redis(redisConnectUnix(socket_path.c_str()),
                                                              &redisFree);
    if (!redis || redis->err)
        return -1;
    auto* reply = static_cast<redisReply*>(redisCommand(redis.get(), "INFO memory"));
    long long used = -1;
    if (reply && reply->type == REDIS_REPLY_STRING) {
        const char* at = std::strstr(reply->str, "used_memory:");
        if (at)
            used = std::atoll(at + 12);
    }
    if (reply)
        freeReplyObject(reply);
    return used;
}

/// A sample of the operators' figures: `name`'s value, or -1.
long long metric(std::uint16_t admin_port, const std::string& name) {
    kb::test::RawReply page = kb::test::raw_get(admin_port, "/metrics");
    std::size_t at = page.body.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::atoll(page.body.c_str() + at + name.size() + 2);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 600;
    double every = 30;
    bool use_redis = false;
    std::string maxmemory = "64mb";
    int connections = 64;
    const int threads = 2;
    std::vector<std::string> server_args = {"--slot-presses-per-minute", "6000"};
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (a == "--every")
            every = std::atof(argv[i + 1]);
        else if (a == "--redis")
            use_redis = std::string(argv[i + 1]) == "yes";
        else if (a == "--maxmemory")
            maxmemory = argv[i + 1];
        else if (a == "--connections")
            connections = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--server-arg")
            server_args.push_back(argv[i + 1]);
    }

    kb::test::TempDir dir;
    dir.write("root/A_armorix/0_level.txt", "35-20\n");
    std::vector<std::string> args = {"--quiet",
                                     "--admin-port",
                                     "0",
                                     "--battle-secret-file",
                                     dir.file("battle_secret.txt"),
                                     "--per-client-connections",
                                     std::to_string(2 * connections + 16)};
    args.insert(args.end(), server_args.begin(), server_args.end());
    std::unique_ptr<kb::test::RedisProcess> redis;
    if (use_redis) {
        redis = std::make_unique<kb::test::RedisProcess>(
            std::vector<std::string>{"--maxmemory", maxmemory, "--maxmemory-policy", "noeviction"});
        args.push_back("--redis");
        args.push_back(redis->address());
    }
    kb::test::ServerProcess server(dir.file("root"), args);
    const std::uint16_t admin = server.admin_port();
    std::printf("%s store%s, %d connections, %.0f s; figures every %.0f s\n", use_redis ? "redis" : "memory",
                use_redis ? (" (maxmemory " + maxmemory + ", noeviction)").c_str() : "", connections, seconds,
                every);
    std::printf("%8s %10s %12s %8s %9s %9s %9s %9s %9s %9s\n", "seconds", "rss_kib", "redis_used", "battles",
                "ok", "503_full", "503_down", "429", "413", "other");
    std::fflush(stdout);

    std::vector<Share> shares(threads);
    for (int t = 0; t < threads; ++t) {
        shares[static_cast<std::size_t>(t)].thread = t;
        shares[static_cast<std::size_t>(t)].random.seed(static_cast<unsigned>(1234 + t));
    }
    std::array<std::uint64_t, 6> before{};
    int failed = 0;
    const auto start = Clock::now();
    const auto end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // One period at a time, on fresh connections: a connection the server closed is back in the next.
    while (Clock::now() < end) {
        const auto until = std::min(end, Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                            std::chrono::duration<double>(every)));
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                Share& share = shares[static_cast<std::size_t>(t)];
                std::vector<Connection> conns;
                for (int i = t; i < connections; i += threads) {
                    Connection c;
                    c.fd = kb::test::connect_loopback(server.port());
                    c.kind = i % 5;
                    c.share = &share;
                    if (c.fd >= 0)
                        conns.push_back(std::move(c));
                }
                kb::bench::LoadResult result;
                kb::bench::keep_in_flight(conns, until, request_of, on_reply, result);
                for (auto& c : conns)
                    ::close(c.fd);
            });
        }
        for (auto& worker : workers)
            worker.join();
        std::array<std::uint64_t, 6> now{};
        for (const Share& share : shares) {
            for (std::size_t k = 0; k < now.size(); ++k)
                now[k] += share.answers[k];
        }
        const double at = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%8.0f %10ld %12lld %8lld", at, resident_kib(server.pid()),
                    redis ? redis_used_memory(redis->socket_path()) : -1LL,
                    metric(admin, "kabloom_battles_held"));
        for (std::size_t k = 0; k < now.size(); ++k)
            std::printf(" %9llu", static_cast<unsigned long long>(now[k] - before[k]));
        std::printf("\n");
        std::fflush(stdout);
        failed += now[5] != before[5] || now[2] != before[2];
        before = now;
    }
    const int status = server.stop();
    std::printf("server exit status %d\n", status);
    // Answers other than the budget's own (a 500, the store out of reach) mean it did not hold.
    return failed == 0 && status == 0 ? 0 : 1;
}

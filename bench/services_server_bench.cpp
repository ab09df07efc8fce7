// Plain-GET throughput and latency of a real kabloom-server on loopback, with a bounded load client:
// a fixed number of keep-alive connections, each sending its next request when the previous answer is in.
//
//   services_server_bench [--connections N] [--seconds S] [--server-threads T] [--path
//   /A_armorix/0_level.txt]
//
// Prints requests per second and the median, p99 and worst latency. (wrk gives comparable figures:
// start `kabloom-server --port 0 --quiet` and run `wrk -t2 -c64 -d5s --latency URL`.)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "http_load.h"
#include "support/raw_http.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
    int connections = 64;
    double seconds = 5;
    std::string threads = "2";
    std::string path = "/A_armorix/0_level.txt";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--connections")
            connections = std::atoi(argv[i + 1]);
        if (a == "--seconds")
            seconds = std::atof(argv[i + 1]);
        if (a == "--server-threads")
            threads = argv[i + 1];
        if (a == "--path")
            path = argv[i + 1];
    }

    kb::test::TempDir root;
    root.write("A_armorix/0_level.txt", "35-20\n");
    root.write("kabloom-mode-and-1-6-5.txt", "kblm");
    // All load connections come from 127.0.0.1: lift the per-address cap above them.
    kb::test::ServerProcess server(root.path(), {"--quiet", "--threads", threads, "--per-client-connections",
                                                 std::to_string(connections + 16)});

    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<kb::bench::LoadConnection> conns(static_cast<std::size_t>(connections));
    for (auto& c : conns) {
        c.fd = kb::test::connect_loopback(server.port());
        if (c.fd < 0) {
            std::perror("connect");
            return 1;
        }
    }

    kb::bench::LoadResult result;
    result.latencies_us.reserve(1 << 20);
    auto start = kb::bench::Clock::now();
    auto end = start +
               std::chrono::duration_cast<kb::bench::Clock::duration>(std::chrono::duration<double>(seconds));
    kb::bench::keep_in_flight(
        conns, end, [&](kb::bench::LoadConnection&) -> const std::string& { return request; },
        [](kb::bench::LoadConnection&, std::string_view) {}, result);
    double elapsed = std::chrono::duration<double>(kb::bench::Clock::now() - start).count();
    for (auto& c : conns)
        ::close(c.fd);
    server.stop();

    auto& latencies_us = result.latencies_us;
    std::size_t errors = result.errors;
    std::sort(latencies_us.begin(), latencies_us.end());
    auto at = [&](double q) { return kb::bench::quantile(latencies_us, q); };
    std::printf("connections %d, server threads %s, %.1f s: %zu responses, %.0f requests/s, errors %zu\n",
                connections, threads.c_str(), elapsed, latencies_us.size(), latencies_us.size() / elapsed,
                errors);
    std::printf("latency median %.0f us, p99 %.0f us, max %.0f us\n", at(0.5), at(0.99),
                latencies_us.empty() ? 0.0 : latencies_us.back());
    return errors == 0 ? 0 : 1;
}

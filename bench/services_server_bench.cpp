// Plain-GET throughput and latency of a real kabloom-server on loopback, with a bounded load client:
// a fixed number of keep-alive connections, each sending its next request when the previous answer is in.
//
//   services_server_bench [--connections N] [--seconds S] [--server-threads T] [--path
//   /A_armorix/0_level.txt]
//
// Prints requests per second and the median, p99 and worst latency. (wrk gives comparable figures:
// start `kabloom-server --port 0 --quiet` and run `wrk -t2 -c64 -d5s --latency URL`.)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "http_load.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Connection {
    int fd = -1;
    std::string in;
    Clock::time_point sent;
};

}  // namespace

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
    kb::test::ServerProcess server(root.path(), {"--quiet", "--threads", threads});

    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    int ep = epoll_create1(0);
    std::vector<Connection> conns(static_cast<std::size_t>(connections));
    for (std::size_t i = 0; i < conns.size(); ++i) {
        Connection& c = conns[i];
        c.fd = kb::bench::connect_loopback(server.port());
        if (c.fd < 0) {
            std::perror("connect");
            return 1;
        }
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = i;
        epoll_ctl(ep, EPOLL_CTL_ADD, c.fd, &ev);
    }

    std::vector<double> latencies_us;
    latencies_us.reserve(1 << 20);
    std::size_t errors = 0;
    auto start = Clock::now();
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (auto& c : conns) {
        c.sent = Clock::now();
        if (::send(c.fd, request.data(), request.size(), MSG_NOSIGNAL) < 0)
            ++errors;
    }
    std::vector<epoll_event> events(conns.size());
    char buffer[16384];
    while (Clock::now() < end) {
        int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), 100);
        for (int e = 0; e < n; ++e) {
            Connection& c = conns[events[e].data.u64];
            ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                ++errors;
                epoll_ctl(ep, EPOLL_CTL_DEL, c.fd, nullptr);
                continue;
            }
            c.in.append(buffer, static_cast<std::size_t>(got));
            while (std::size_t used = kb::bench::complete_response(c.in)) {
                auto now = Clock::now();
                if (c.in.compare(0, 12, "HTTP/1.1 200") != 0)
                    ++errors;
                latencies_us.push_back(std::chrono::duration<double, std::micro>(now - c.sent).count());
                c.in.erase(0, used);
                c.sent = now;
                if (::send(c.fd, request.data(), request.size(), MSG_NOSIGNAL) < 0)
                    ++errors;
            }
        }
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& c : conns)
        ::close(c.fd);
    ::close(ep);
    server.stop();

    std::sort(latencies_us.begin(), latencies_us.end());
    auto at = [&](double q) { return kb::bench::quantile(latencies_us, q); };
    std::printf("connections %d, server threads %s, %.1f s: %zu responses, %.0f requests/s, errors %zu\n",
                connections, threads.c_str(), elapsed, latencies_us.size(), latencies_us.size() / elapsed,
                errors);
    std::printf("latency median %.0f us, p99 %.0f us, max %.0f us\n", at(0.5), at(0.99),
                latencies_us.empty() ? 0.0 : latencies_us.back());
    return errors == 0 ? 0 : 1;
}

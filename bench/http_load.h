#pragma once
// The closed-loop load of the loopback benchmarks: keep-alive connections, each with one request always in
// flight, and the latency of every reply.

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace kb::bench {

using Clock = std::chrono::steady_clock;

/// What every connection of a load carries; a benchmark adds its own fields.
struct LoadConnection {
    int fd = -1;
    std::string in;
    Clock::time_point sent;
};

struct LoadResult {
    std::vector<double> latencies_us;
    std::size_t errors = 0;  ///< replies other than 200, and failed sends and receives
};

/// The length of the first complete response in `in`, or 0 while it is incomplete.
inline std::size_t complete_response(const std::string& in) {
    std::size_t head = in.find("\r\n\r\n");
    if (head == std::string::npos)
        return 0;
    std::size_t cl = in.find("Content-Length: ");
    if (cl == std::string::npos || cl > head)
        return head + 4;
    std::size_t length = std::strtoul(in.c_str() + cl + 16, nullptr, 10);
    return in.size() >= head + 4 + length ? head + 4 + length : 0;
}

/// Keeps one request in flight on every connection until `end`: `next(connection)` gives the next request,
/// `on_reply(connection, reply)` sees each complete reply first. A request still unanswered at the end counts
/// with the time it has waited, so a starved connection shows in the tail instead of vanishing from it.
/// With a `pace`, a connection sends its next request no sooner than `pace` after its previous one (as a game
/// starts each request at most once per frame), the connections' first requests spread over one pace;
/// latency counts from the actual send. With a pace, an empty request from `next` sends nothing: the
/// connection has nothing to say this frame and looks again one pace later.
template <class Connection, class Next, class OnReply>
void keep_in_flight(std::vector<Connection>& conns, Clock::time_point end, Next next, OnReply on_reply,
                    LoadResult& result, Clock::duration pace = {}) {
    int ep = epoll_create1(0);
    for (std::size_t i = 0; i < conns.size(); ++i) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = i;
        epoll_ctl(ep, EPOLL_CTL_ADD, conns[i].fd, &ev);
    }
    /// False when the connection has nothing to send now (it rests one pace).
    auto send = [&](Connection& c) {
        const std::string& request = next(c);
        c.sent = Clock::now();
        if (request.empty())
            return false;
        if (::send(c.fd, request.data(), request.size(), MSG_NOSIGNAL) < 0)
            ++result.errors;
        return true;
    };
    std::vector<epoll_event> events(conns.size());
    std::vector<std::size_t> resting;  ///< answered connections waiting for their next turn
    if (pace > Clock::duration{}) {
        // Devices do not start their frames in step: the first sends are spread evenly over one pace, so
        // the load is the steady one of many games rather than every connection at the same instant.
        const auto start = Clock::now();
        for (std::size_t i = 0; i < conns.size(); ++i) {
            conns[i].sent = start - pace + pace * static_cast<long>(i) / static_cast<long>(conns.size());
            resting.push_back(i);
        }
    } else {
        for (auto& c : conns)
            send(c);
    }
    char buffer[16384];
    while (Clock::now() < end) {
        if (!resting.empty()) {
            auto now = Clock::now();
            std::erase_if(resting, [&](std::size_t i) {
                if (now < conns[i].sent + pace)
                    return false;
                return send(conns[i]);
            });
        }
        int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), resting.empty() ? 100 : 1);
        for (int e = 0; e < n; ++e) {
            Connection& c = conns[events[e].data.u64];
            ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                ++result.errors;
                epoll_ctl(ep, EPOLL_CTL_DEL, c.fd, nullptr);
                continue;
            }
            c.in.append(buffer, static_cast<std::size_t>(got));
            while (std::size_t used = complete_response(c.in)) {
                auto now = Clock::now();
                if (c.in.compare(0, 12, "HTTP/1.1 200") != 0)
                    ++result.errors;
                on_reply(c, std::string_view(c.in).substr(0, used));
                result.latencies_us.push_back(
                    std::chrono::duration<double, std::micro>(now - c.sent).count());
                c.in.erase(0, used);
                if ((pace > Clock::duration{} && now < c.sent + pace) || !send(c)) {
                    resting.push_back(events[e].data.u64);
                    break;
                }
            }
        }
    }
    auto now = Clock::now();
    std::sort(resting.begin(), resting.end());
    for (std::size_t i = 0; i < conns.size(); ++i) {
        if (std::binary_search(resting.begin(), resting.end(), i))
            continue;
        const auto& c = conns[i];
        result.latencies_us.push_back(std::chrono::duration<double, std::micro>(now - c.sent).count());
    }
    ::close(ep);
}

/// A keep-alive POST of a URL-encoded `body` to battle script `script`, with extra `headers` (each line
/// ending in CRLF).
inline std::string battle_post(const std::string& script, const std::string& body,
                               const std::string& headers) {
    return "POST /bomber_file/" + script +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body;
}

/// The `q` quantile (0 to 1) of sorted `values`, 0 when empty.
inline double quantile(const std::vector<double>& sorted, double q) {
    return sorted.empty() ? 0.0
                          : sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
}

}  // namespace kb::bench

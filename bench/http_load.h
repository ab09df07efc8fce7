#pragma once
// Small pieces shared by the loopback load benchmarks: keep-alive connections and reply framing.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace kb::bench {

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

/// A blocking TCP connection to 127.0.0.1:`port` with Nagle off, or -1.
inline int connect_loopback(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

/// The `q` quantile (0 to 1) of sorted `values`, 0 when empty.
inline double quantile(const std::vector<double>& sorted, double q) {
    return sorted.empty() ? 0.0
                          : sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
}

}  // namespace kb::bench

#include "support/raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>

namespace kb::test {

std::string RawReply::header(const std::string& name) const {
    std::size_t end = all.find("\r\n\r\n");
    std::size_t line = all.find("\r\n");
    while (line != std::string::npos && line < end) {
        std::size_t start = line + 2;
        line = all.find("\r\n", start);
        std::size_t colon = all.find(':', start);
        if (colon == std::string::npos || colon > line)
            continue;
        if (colon - start == name.size() &&
            strncasecmp(all.c_str() + start, name.c_str(), name.size()) == 0) {
            std::size_t value = all.find_first_not_of(' ', colon + 1);
            return all.substr(value, line - value);
        }
    }
    return {};
}

int connect_loopback(std::uint16_t port) {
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

RawReply raw_request(std::uint16_t port, const std::string& request) {
    RawReply reply;
    int fd = connect_loopback(port);
    if (fd < 0)
        return reply;
    std::size_t sent = 0;
    while (sent < request.size()) {
        ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        reply.all.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    if (reply.all.rfind("HTTP/1.", 0) == 0 && reply.all.size() > 12)
        reply.status = std::stoi(reply.all.substr(9, 3));
    std::size_t body = reply.all.find("\r\n\r\n");
    if (body != std::string::npos)
        reply.body = reply.all.substr(body + 4);
    return reply;
}

namespace {

std::string header_lines(const HeaderList& headers) {
    std::string out;
    for (const auto& [name, value] : headers)
        out += name + ": " + value + "\r\n";
    return out;
}

}  // namespace

RawReply raw_get(std::uint16_t port, const std::string& target, const std::string& method,
                 const HeaderList& headers) {
    return raw_request(port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                 header_lines(headers) + "\r\n");
}

RawReply raw_post(std::uint16_t port, const std::string& target, const std::string& body,
                  const HeaderList& headers) {
    return raw_request(port, "POST " + target +
                                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                 "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n" + header_lines(headers) + "\r\n" +
                                 body);
}

std::string form_body(const HeaderList& fields) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty())
            out += '&';
        for (const std::string* part : {&name, &value}) {
            for (unsigned char c : *part) {
                if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                    out += static_cast<char>(c);
                } else {
                    out += '%';
                    out += hex[c >> 4];
                    out += hex[c & 15];
                }
            }
            if (part == &name)
                out += '=';
        }
    }
    return out;
}

}  // namespace kb::test

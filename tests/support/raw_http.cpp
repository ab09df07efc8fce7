/*
 * Provides blocking HTTP over plain loopback sockets for both ends of a test. The client side
 * builds a request as text, sends it and collects bytes until the peer closes. The server side
 * cuts messages out of a byte stream by header block and Content-Length, keeping surplus bytes for
 * the next read, and has helpers for URL-encoded forms. The listener supplies the accepted
 * sockets, which the caller then owns and closes.
 */
#include "support/raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace kb::test {

std::string RawReply::header(const std::string& name) const {
    std::size_t end = all.find("\r\n\r\n");
    std::size_t line = all.find("\r\n");
    // `line` is the line break before the header being looked at, so the start line is skipped.
    // The last header's own break is where the blank line begins, which ends the loop.
    while (line != std::string::npos && line < end) {
        std::size_t start = line + 2;
        line = all.find("\r\n", start);
        std::size_t colon = all.find(':', start);
        // The first colon found lies beyond this line, so the line has none and is passed over.
        if (colon == std::string::npos || colon > line)
            continue;
        if (colon - start == name.size() &&
            strncasecmp(all.c_str() + start, name.c_str(), name.size()) == 0) {
            // For an empty value the search stops at the line's carriage return, which is position
            // `line`, so the length comes out as 0.
            std::size_t value = all.find_first_not_of(' ', colon + 1);
            return all.substr(value, line - value);
        }
    }
    return {};
}

int connect_loopback(std::uint16_t port) {
    // Close-on-exec, like every socket here: a program the test starts must not keep a copy of it open, or
    // closing a connection here would not end it for the peer.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

// The reading ends when the server closes, so the request should ask for that, as `raw_get` and
// `raw_post` do with their Connection header. When no connection can be made the reply keeps
// status 0 and empty text.
RawReply raw_request(std::uint16_t port, const std::string& request) {
    RawReply reply;
    int fd = connect_loopback(port);
    if (fd < 0)
        return reply;
    std::size_t sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would by default end the test program. After such an error the reply is still read, as
        // the server may have answered early.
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
    // In "HTTP/1.1 200 OK" the code is the three characters from index 9. The size check makes
    // sure they are there.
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

// Bytes outside the unreserved set become a percent sign and two hex digits, so a space gives %20
// and not a plus. For '+', 0x2B, the high half picks '2' and the low half 'B'.
std::string form_body(const HeaderList& fields) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty())
            out += '&';
        for (const std::string* part : {&name, &value}) {
            // The byte must be unsigned: a negative char would index before the start of `hex` and
            // is not a valid argument for `isalnum`.
            for (unsigned char c : *part) {
                if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                    out += static_cast<char>(c);
                } else {
                    out += '%';
                    out += hex[c >> 4];
                    out += hex[c & 15];
                }
            }
            // Compares addresses, not text, so a field whose name equals its value still gets its
            // '=' once.
            if (part == &name)
                out += '=';
        }
    }
    return out;
}

namespace {

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

std::string RawHttpMessage::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (same_name(n, name))
            return std::string(trimmed(v));
    }
    return {};
}

// Headers are written as name, colon, one space and value, so spacing trimmed off by
// `read_http_message` does not come back.
std::string RawHttpMessage::wire() const {
    std::string out = start_line + "\r\n";
    for (const auto& [n, v] : headers)
        out += n + ": " + v + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

bool read_http_message(int fd, std::string& pending, RawHttpMessage& out) {
    out = {};
    char buffer[8192];
    std::size_t head_end = std::string::npos;
    // The search comes before the first receive, because `pending` may already hold a whole
    // message left from the previous call. Receiving first could then block for bytes the peer has
    // no reason to send.
    while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        pending.append(buffer, static_cast<std::size_t>(n));
    }
    // This view points into `pending` and is invalid once the body loop below appends to it. The
    // start line and headers are therefore copied into `out` first.
    std::string_view head(pending.data(), head_end);
    std::size_t line_end = head.find("\r\n");
    out.start_line = std::string(head.substr(0, line_end));
    while (line_end != std::string_view::npos) {
        std::size_t next = head.find("\r\n", line_end + 2);
        // Takes the text between two line breaks. The last header has no break after it inside
        // `head`, so it runs to the end of the view.
        std::string_view line = head.substr(
            line_end + 2, next == std::string_view::npos ? std::string_view::npos : next - line_end - 2);
        auto colon = line.find(':');
        if (colon != std::string_view::npos)
            out.headers.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                     std::string(trimmed(line.substr(colon + 1))));
        line_end = next;
    }
    // Without a Content-Length the body counts as empty, and bytes after the blank line stay in
    // `pending` as the start of the next message.
    std::size_t length = 0;
    std::string value = out.header("Content-Length");
    if (!value.empty())
        length = static_cast<std::size_t>(std::strtoull(value.c_str(), nullptr, 10));
    std::size_t body_start = head_end + 4;
    while (pending.size() < body_start + length) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        pending.append(buffer, static_cast<std::size_t>(n));
    }
    out.body = pending.substr(body_start, length);
    pending.erase(0, body_start + length);
    return true;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // One send may accept part of the data, so the loop drops what was taken and goes on with
        // the rest.
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string form_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> parse_form(std::string_view body) {
    std::vector<std::pair<std::string, std::string>> fields;
    // Splitting comes before decoding, so an encoded %26 or %3D inside a field does not act as a
    // separator. "a=1&b" gives a with "1" and b with empty text, and "a=b=c" gives a the value
    // "b=c".
    while (!body.empty()) {
        std::size_t amp = body.find('&');
        std::string_view pair = body.substr(0, amp);
        std::size_t eq = pair.find('=');
        fields.emplace_back(form_decode(pair.substr(0, eq)),
                            eq == std::string_view::npos ? std::string() : form_decode(pair.substr(eq + 1)));
        if (amp == std::string_view::npos)
            break;
        body.remove_prefix(amp + 1);
    }
    return fields;
}

LoopbackListener::LoopbackListener() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // Binding with port 0 lets the system choose a free port, and `getsockname` reads back which
    // one it was. Since listening starts here too, clients can connect before the first
    // `accept_for`.
    socklen_t size = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
    port_ = ntohs(addr.sin_port);
    ::listen(fd, 64);
    fd_ = fd;
}

LoopbackListener::~LoopbackListener() {
    close();
}

// A negative `timeout_ms` makes the poll wait without limit, which is how the proxy's acceptor
// uses it.
int LoopbackListener::accept_for(int timeout_ms) {
    int fd = fd_.load();
    if (fd < 0)
        return -1;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0 || !(p.revents & POLLIN))
        return -1;
    return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
}

void LoopbackListener::close() {
    // The exchange hands the descriptor to a single caller, so a second close, such as the
    // destructor's, does nothing. The shutdown is needed because closing a descriptor does not by
    // itself wake a poll waiting on it in another thread.
    int fd = fd_.exchange(-1);
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

}  // namespace kb::test

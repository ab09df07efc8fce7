#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kb::test {

/// One HTTP/1.1 message read off a socket: the start line, the header lines and the body (as long as its
/// Content-Length says).
struct RawHttpMessage {
    std::string start_line;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    /// The first header named `name` (letter case ignored), trimmed; empty when absent.
    std::string header(std::string_view name) const;
    /// The start line, headers and body as they go on the wire.
    std::string wire() const;
};

/// Reads one message from `fd`; `pending` keeps bytes read past its end for the next call. False on end of
/// stream or error before a whole message arrived.
bool read_http_message(int fd, std::string& pending, RawHttpMessage& out);

/// Writes all of `bytes`; false when the peer is gone.
bool write_all(int fd, std::string_view bytes);

/// "a+b%2Bc" -> "a b+c" (form decoding).
std::string form_decode(std::string_view text);
/// The fields of a URL-encoded form, in order.
std::vector<std::pair<std::string, std::string>> parse_form(std::string_view body);

/// A listening TCP socket on 127.0.0.1 and an ephemeral port.
class LoopbackListener {
  public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::uint16_t port() const { return port_; }
    /// Waits up to `timeout_ms` for a connection; its socket, or -1 (time out, or closed).
    int accept_for(int timeout_ms);
    /// Stops accepting; a waiting `accept_for` returns -1.
    void close();

  private:
    std::atomic<int> fd_{-1};
    std::uint16_t port_ = 0;
};

/// A connected TCP socket to 127.0.0.1:`port`, or -1.
int connect_loopback(std::uint16_t port);

}  // namespace kb::test

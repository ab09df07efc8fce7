#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kb::test {

/// One HTTP reply as it came off a loopback socket.
struct RawReply {
    int status = 0;    ///< 0 when no reply came
    std::string body;  ///< after the header block (not de-chunked)
    std::string all;   ///< the whole reply

    /// The value of header `name` (matched without regard to case), or empty text.
    std::string header(const std::string& name) const;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// A blocking TCP connection to 127.0.0.1:`port` with Nagle off, or -1.
int connect_loopback(std::uint16_t port);

/// Sends `request` exactly as given to 127.0.0.1:`port` (no normalisation of the path) and reads the reply
/// until the server closes the connection.
RawReply raw_request(std::uint16_t port, const std::string& request);

/// A GET (or `method`) of `target` with "Connection: close".
RawReply raw_get(std::uint16_t port, const std::string& target, const std::string& method = "GET",
                 const HeaderList& headers = {});

/// A POST of `body` as a URL-encoded form, with extra `headers`.
RawReply raw_post(std::uint16_t port, const std::string& target, const std::string& body,
                  const HeaderList& headers = {});

/// "a=1&b=x%2By": the fields URL-encoded as a form.
std::string form_body(const HeaderList& fields);

// The other side: reading requests off a socket, as a small test server does.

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

}  // namespace kb::test

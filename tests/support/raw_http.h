#pragma once

#include <cstdint>
#include <string>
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

}  // namespace kb::test

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/life_token.h"
#include "platform/core/sequence.h"

namespace kb {

class Log;

/// Header lines as name and value, in the order sent or received.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// The outcome of one request. A connection error, a time-out and an HTTP error status are failures.
struct HttpResult {
    bool ok = false;
    long status = 0;    ///< HTTP status, 0 when there was no answer (or for file:// reads)
    std::string text;   ///< the response body (also the raw bytes)
    std::string error;  ///< why it failed, for the log
    /// The response's header lines (of the last response when redirected), names as the server wrote them.
    HttpHeaders headers;
    const std::string& bytes() const { return text; }
    /// The value of the first response header named `name` (letter case ignored), trimmed; empty when absent.
    std::string header(std::string_view name) const;
};

/// One request in flight; `done` turns true in the frame it finishes.
class HttpRequest {
  public:
    bool done() const { return done_; }
    const HttpResult& result() const { return result_; }

  private:
    friend class HttpClient;
    bool done_ = false;
    HttpResult result_;
};

using HttpHandler = std::function<void(const HttpResult&)>;
using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpSettings {
    long connect_timeout_ms = 5000;
    long total_timeout_ms = 15000;
    std::size_t max_response_bytes = 4 * 1024 * 1024;
    /// A PEM file of the certificates to trust in place of the system's; empty: the system's. Peer and host
    /// checks are always on.
    std::string ca_file;
};

/// HTTP client on libcurl's multi interface, polled once per frame by the engine. Handlers run on the main
/// loop in the frame in which their request finishes, and only while their owner lives. `file://` addresses
/// read local regular files (at the request, finished at the next poll); anything else there, a FIFO or a
/// folder, is a failure, never a wait.
class HttpClient {
  public:
    /// Redirects followed for one request: enough for a moved site, few enough that a loop ends quickly.
    static constexpr long kMaxRedirects = 5;

    HttpClient(Log& log, HttpSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Starts a GET of `url` for `owner`. (A default-constructed token means no owner: the handler always
    /// runs. A request whose owner goes is dropped at the next poll, and marked done as a failure.)
    /// `headers` are sent with the request; a header whose name or value holds a line break or whose name is
    /// not a plain token is left out (and logged), so outside text cannot add header lines. A positive
    /// `timeout_ms` replaces the settings' total time-out for this request.
    std::shared_ptr<const HttpRequest> get(LifeToken owner, const std::string& url, HttpHandler on_done = {},
                                           const HttpHeaders& headers = {}, long timeout_ms = 0);
    /// Starts a POST of a URL-encoded form, with `headers` and `timeout_ms` as for `get`.
    std::shared_ptr<const HttpRequest> post_form(LifeToken owner, const std::string& url,
                                                 const FormFields& fields, HttpHandler on_done = {},
                                                 const HttpHeaders& headers = {}, long timeout_ms = 0);
    /// Finishes what has completed and calls the handlers; the engine calls it once per frame.
    void poll();
    /// Requests in flight.
    std::size_t in_flight() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// A wait for a sequence: `co_await wait_for(request);`
inline WaitUntil wait_for(std::shared_ptr<const HttpRequest> request) {
    auto done = [request = std::move(request)] { return request->done(); };
    return WaitUntil(done);
}

}  // namespace kb

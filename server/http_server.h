#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;

namespace kb::server {

class ConnectionGuard;
class HandlerPool;
class PendingReply;
class ServerMetrics;
struct Response;

/// One request as a route handler sees it.
struct Request {
    std::string method;  ///< "GET", "POST", ...
    std::string path;    ///< decoded and checked, relative to the root: "bomber_file/bomber_write_over.php"
    std::string raw_target;  ///< the request target as sent, for the log
    std::string body;        ///< the request body (bounded by `ServerOptions::max_body_bytes`)
    /// Query arguments, then the fields of a URL-encoded form body (a later one of a name wins).
    std::map<std::string, std::string> fields;
    std::string client;  ///< the client's address
    /// Request headers by lower-case name (a later one of a name wins).
    std::map<std::string, std::string> headers;

    /// Holds the request: the handler's return value is then not sent, and the answer goes out when the
    /// pending reply is given it, from any thread. `on_stop` is sent if the server stops first.
    std::function<std::shared_ptr<PendingReply>(Response on_stop)> hold;

    /// The named field, or empty text.
    const std::string& field(const std::string& name) const;
    /// The header named `lower_name` (lower case), or nothing when the request did not carry it.
    const std::string* header(const std::string& lower_name) const;
};

struct Response {
    int status = 200;
    std::string body;
    std::string content_type = "text/plain; charset=utf-8";
    /// Extra response headers (name, value).
    std::vector<std::pair<std::string, std::string>> headers;
};

/// Answers one request. Handlers run several at once, on the server's polling threads or, with
/// `ServerOptions::handler_threads`, on threads of their own: they must be thread-safe, and on the polling
/// threads they must not block for long.
using Handler = std::function<Response(const Request&)>;

struct ServerOptions {
    std::string bind = "127.0.0.1";
    std::uint16_t port = 8765;  ///< 0: an ephemeral port, see `HttpServer::port`
    std::string root;      ///< the folder whose files are served by plain GETs; empty: routes only, no files
    unsigned threads = 2;  ///< polling threads, each serving many connections through epoll
    /// Threads that run the route handlers while the polling threads serve other connections, for handlers
    /// that wait (on a store across the network); 0 runs the handlers on the polling threads.
    unsigned handler_threads = 0;
    std::size_t max_body_bytes = 64 * 1024;
    unsigned connection_limit = 4000;
    /// Connections one client address may hold open at once; later ones are refused until some close.
    unsigned per_client_connection_limit = 128;
    /// A connection idle this long (no byte in either direction) is closed.
    unsigned idle_timeout_seconds = 30;
    /// A request's whole header block must be in within this time, counted from when the connection opened
    /// or its previous answer was queued; its body within `body_deadline_seconds` after the headers. A
    /// connection that misses either is closed, however many bytes trickle in meanwhile.
    double header_deadline_seconds = 10;
    double body_deadline_seconds = 30;
    /// PEM certificate chain and private key: both set, the server speaks HTTPS only.
    std::string tls_cert_pem;
    std::string tls_key_pem;
    /// Receives one line per request (from several threads, one line at a time); empty for none.
    std::function<void(const std::string&)> log;
    /// Counts every answered request by script and status, with its latency; null for none. Must outlive
    /// the server.
    ServerMetrics* metrics = nullptr;
};

/// The companion server's HTTP layer on libmicrohttpd: event-driven polling threads, plain GETs of the files
/// under the root, and routes for scripts. Any path that would leave the root is refused.
class HttpServer {
  public:
    explicit HttpServer(ServerOptions options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// Adds a script at `path` (relative to the root, e.g. "kabloom-and-classic_mode_1_6_5.php"); call before
    /// `start`. A route wins over a file of the same name.
    void add_route(std::string path, Handler handler);
    /// Hands every request for a path inside `folder` (e.g. "bomber_file") that no route names to `handler`,
    /// plain GETs included; files under that folder are then never served from disk. The request counts
    /// name each of `scripts` (names inside the folder) apart and everything else there as "FOLDER/files",
    /// so that names a client makes up never become names of their own.
    void add_folder_route(std::string folder, Handler handler, const std::vector<std::string>& scripts = {});

    /// Starts listening; false (with `error()` set) when the root is missing or the port cannot be bound.
    bool start();
    /// Stops listening and waits for the polling threads: held requests get their stop answer first (a
    /// second at most for it to leave), other requests in progress are dropped.
    void stop();
    bool running() const { return daemon_ != nullptr; }
    /// The port listened on (the chosen one when the options asked for 0).
    std::uint16_t port() const { return port_; }
    const std::string& error() const { return error_; }
    /// Requests answered so far.
    std::uint64_t requests() const { return requests_.load(); }
    /// Connections closed so far for missing their header or body deadline.
    std::uint64_t connections_cut() const;
    /// Connections open now.
    std::uint64_t connections_open() const;
    /// Connections refused so far for a client's or the server's connection limit.
    std::uint64_t connections_refused() const { return refused_.load(std::memory_order_relaxed); }
    /// Requests held now (see `Request::hold`).
    std::size_t requests_held() const;
    /// Runs `job` on a handler thread when the server has them, else at once on the calling thread: for work
    /// that answers a held request and may wait on a store. Safe from any thread.
    void run_job(std::function<void()> job);

  private:
    struct Context;
    friend struct Callbacks;

    /// Answers a request whose body has fully arrived; true when a response was queued.
    bool answer(MHD_Connection* connection, Context& context);
    bool send(MHD_Connection* connection, Context& context, const Response& response);
    /// Sends the regular file open on `fd` (taking it over) with the content type of `path`.
    bool send_file(MHD_Connection* connection, Context& context, int fd, std::string_view path);
    void log_line(const Context& context, int status, std::uint64_t bytes);
    /// The `Request::hold` of a request; `resting` when its connection is suspended already, `held` set once
    /// it is used.
    std::function<std::shared_ptr<PendingReply>(Response)> hold_of(MHD_Connection* connection,
                                                                   Context& context, bool resting,
                                                                   bool& held);
    /// A held request's connection has finished.
    void release(const PendingReply* pending);

    ServerOptions options_;
    std::string canonical_root_;
    int root_fd_ = -1;  ///< the root folder, opened for resolving paths beneath it
    std::map<std::string, Handler, std::less<>> routes_;
    std::map<std::string, Handler, std::less<>> folder_routes_;
    std::set<std::string, std::less<>> folder_scripts_;  ///< "folder/name" of the scripts counted apart
    std::unique_ptr<ConnectionGuard> guard_;
    std::unique_ptr<HandlerPool> pool_;
    MHD_Daemon* daemon_ = nullptr;
    std::uint16_t port_ = 0;
    std::string error_;
    std::atomic<std::uint64_t> requests_{0};
    std::atomic<std::uint64_t> refused_{0};
    mutable std::mutex held_mutex_;
    std::condition_variable held_left_;
    /// Every held request not yet finished, with its stop answer.
    std::map<const PendingReply*, std::pair<std::shared_ptr<PendingReply>, Response>> held_;
    bool stopping_ = false;  ///< under `held_mutex_`: holds made now are answered at once
};

}  // namespace kb::server

/*
 * Runs an HTTP server on libmicrohttpd that answers requests from registered handlers or from
 * files under a root folder. The library's callbacks build a `Context` per request, refuse bad
 * framing and oversized bodies, gather the body, and pass the finished request to `answer`. A
 * handler runs on the polling thread or, with a pool, on a handler thread while the connection is
 * suspended; it may also hold the request and answer later through a `PendingReply`. Routes must
 * be added before `start`, and `stop` has suspended connections answered before it shuts the
 * library down.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "connection_guard.h"
#include "handler_pool.h"
#include "path_guard.h"
#include "pending_reply.h"
#include "request_framing.h"
#include "server_metrics.h"

namespace kb::server {

namespace {

// `Request::field` returns a reference, so an absent field needs an object that outlives the call.
const std::string kEmpty;

// Goes by the end of the path and is case-sensitive: "a.png" is an image, "a.PNG" falls through to
// the general binary type.
std::string content_type_of(std::string_view path) {
    auto ends_with = [&](std::string_view s) {
        return path.size() >= s.size() && path.substr(path.size() - s.size()) == s;
    };
    if (ends_with(".txt"))
        return "text/plain; charset=utf-8";
    if (ends_with(".json"))
        return "application/json";
    if (ends_with(".png"))
        return "image/png";
    return "application/octet-stream";
}

/// Splits "a=1&b=2" into `out`, decoding each part.
void parse_form(std::string_view text, std::map<std::string, std::string>& out) {
    while (!text.empty()) {
        std::size_t amp = text.find('&');
        std::string_view pair = text.substr(0, amp);
        // Pairs are cut apart before they are decoded, so an encoded "&" or "=" stays inside its
        // part. "a=1&&b" gives a = "1", skips the empty pair, and gives b an empty value.
        text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
        if (pair.empty())
            continue;
        std::size_t eq = pair.find('=');
        std::string name = form_decode(pair.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string{} : form_decode(pair.substr(eq + 1));
        // A repeated name keeps its last value. As `answer` parses the query first and a form body
        // second into the same map, the body wins.
        out[std::move(name)] = std::move(value);
    }
}

// Gives back the pointer that `on_connection` stored as the socket's context; null when there is
// none, so callers test it.
ConnectionGuard::Watch* watch_of(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<ConnectionGuard::Watch*>(info->socket_context) : nullptr;
}

/// True for an HTTP token (a method name): letters, digits and a few marks, no controls or spaces.
bool is_token(std::string_view text) {
    if (text.empty())
        return false;
    for (unsigned char c : text) {
        if (!std::isalnum(c) && !std::strchr("!#$%&'*+-.^_`|~", c))
            return false;
    }
    return true;
}

/// Why a request whose header block is in must be refused at once, or null when it may go on. Without
/// these checks a request the library cannot frame would wait for a body until the deadline.
const char* malformed_request(MHD_Connection* connection, std::string_view method) {
    if (!is_token(method))
        return "bad request line\n";
    const char* encoding =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
    if (!encoding)
        return nullptr;
    // A body framed two ways is how requests are smuggled past a proxy: refused, never guessed.
    if (MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH))
        return "both Content-Length and Transfer-Encoding\n";
    // Only a lone "chunked", in either case, passes: a list such as "gzip, chunked" is refused as
    // well.
    if (strcasecmp(encoding, "chunked") != 0)
        return "unsupported Transfer-Encoding\n";
    return nullptr;
}

// The peer's numeric address, used in the log and given to handlers as `Request::client`. It stays
// "-" when the library has no address or the family is neither IPv4 nor IPv6.
std::string client_of(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr)
        return "-";
    char text[INET6_ADDRSTRLEN] = "-";
    const sockaddr* addr = info->client_addr;
    if (addr->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, text, sizeof text);
    } else if (addr->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, text, sizeof text);
    }
    return text;
}

// Called by the library for each header. Names are stored in lower case because `Request::header`
// looks them up that way, a repeated header keeps its last value, and MHD_YES asks for the next
// one.
MHD_Result collect_header(void* cls, MHD_ValueKind, const char* key, const char* value) {
    if (key) {
        std::string name = key;
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        (*static_cast<std::map<std::string, std::string>*>(cls))[std::move(name)] = value ? value : "";
    }
    return MHD_YES;
}

}  // namespace

// Null means the header was not sent, which differs from a header sent with an empty value.
const std::string* Request::header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? nullptr : &it->second;
}

// An absent field and an empty one look the same to the caller.
const std::string& Request::field(const std::string& name) const {
    auto it = fields.find(name);
    return it == fields.end() ? kEmpty : it->second;
}

/// What one request carries between the library's calls.
struct HttpServer::Context {
    std::chrono::steady_clock::time_point arrived = std::chrono::steady_clock::now();
    /// The request's name in the request counts: a route's path, one of a folder route's scripts, or a
    /// name that stands for many ("files", "other").
    std::string script = "other";
    // A copy of its own, because the library's buffer changes once decoding starts; routing and
    // the log both work from it.
    std::string raw_target;
    /// The target as the library's URI callback handed it, in the library's read buffer: the header block
    /// checks find it there (the library decodes it in place afterwards).
    const char* target_in_buffer = nullptr;
    std::string method;
    std::string client;
    std::string body;
    // Tells the library's first call for a request, which brings headers only, from the later
    // ones.
    bool started = false;
    // Set when a body outgrows the limit while it arrives; the 413 goes out once the body has
    // ended.
    bool too_large = false;
    // Owned by the guard and shared by all requests on the connection; null when the connection
    // has no watch.
    ConnectionGuard::Watch* watch = nullptr;
    /// A handler's answer made on a handler thread, sent when the connection is resumed.
    std::optional<Response> response;
    /// Set when the request is held: its answer comes from there.
    std::shared_ptr<PendingReply> pending;
};

// The functions handed to the library, with `self` being the server where one is passed. A
// connection meets `on_connection` when it opens, then for each request `on_uri`, one or more
// calls of `on_request` and `on_completed`, and `on_connection` again when it closes.
struct Callbacks {
    /// The library's own messages go to standard error as before; its refusals of a connection over a
    /// limit are counted on the way.
    static void on_log(void* self, const char* format, va_list arguments) {
        static constexpr std::string_view kRefused = "Server reached connection limit";
        // Compares the message before its arguments are filled in, so the count depends on the
        // library's exact wording.
        if (std::strncmp(format, kRefused.data(), kRefused.size()) == 0)
            static_cast<HttpServer*>(self)->refused_.fetch_add(1, std::memory_order_relaxed);
        std::vfprintf(stderr, format, arguments);
    }

    static void* on_uri(void*, const char* uri, MHD_Connection*) {
        // The library keeps this pointer in the request's context slot, and `on_completed` deletes
        // it.
        auto* context = new HttpServer::Context;
        context->raw_target = uri ? uri : "";
        context->target_in_buffer = uri;
        return context;
    }

    static void on_completed(void* self, MHD_Connection* connection, void** context,
                             MHD_RequestTerminationCode) {
        auto* finished = static_cast<HttpServer::Context*>(*context);
        // Takes the reply out of `held_`, which `stop` waits to see empty, before the context
        // goes.
        if (finished && finished->pending)
            static_cast<HttpServer*>(self)->release(finished->pending.get());
        delete finished;
        *context = nullptr;
        // A client that has sent its end of the stream will ask nothing more: its connection closes now that
        // the answer is out, instead of waiting for a header deadline.
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        char next = 0;
        // Zero means the end of the stream. A result of -1 (nothing there yet) or 1 (the first
        // byte of a further request, left in place by MSG_PEEK) keeps the connection open.
        if (info && ::recv(info->connect_fd, &next, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
            ::shutdown(info->connect_fd, SHUT_RDWR);
            return;
        }
        // On a kept-alive connection the next request's header block is now due.
        if (ConnectionGuard::Watch* watch = watch_of(connection))
            watch->awaiting_headers(*static_cast<HttpServer*>(self)->guard_);
    }

    static void on_connection(void* self, MHD_Connection* connection, void** socket_context,
                              MHD_ConnectionNotificationCode code) {
        // The guard must exist whenever the library can report a connection, so `start` creates it
        // before the daemon and `stop` drops it after.
        auto& guard = *static_cast<HttpServer*>(self)->guard_;
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            *socket_context = info ? guard.open(info->connect_fd) : nullptr;
        } else {
            // Deletes the watch, so the slot is cleared at once and no later lookup can find the
            // old pointer.
            guard.close(static_cast<ConnectionGuard::Watch*>(*socket_context));
            *socket_context = nullptr;
        }
    }

    // The library calls this several times for one request: first with the headers, then with each
    // piece of the body, then with no data when the body is complete, and once more after a
    // suspended connection is resumed. The order of the tests below tells these calls apart.
    // MHD_NO makes the library drop the connection.
    static MHD_Result on_request(void* self, MHD_Connection* connection, const char*, const char* method,
                                 const char* version, const char* upload_data, std::size_t* upload_data_size,
                                 void** context_slot) {
        auto& server = *static_cast<HttpServer*>(self);
        auto* context = static_cast<HttpServer::Context*>(*context_slot);
        if (!context)
            return MHD_NO;
        if (!context->started) {
            // First call: headers only. Refuse a declared oversized body before it is sent.
            context->started = true;
            context->method = method ? method : "";
            context->client = client_of(connection);
            context->watch = watch_of(connection);
            if (context->watch)
                context->watch->awaiting_body(*server.guard_);
            if (const char* why = malformed_request(connection, context->method))
                return server.send(connection, *context, Response{400, why}) ? MHD_YES : MHD_NO;
            // The pointer leads into the library's buffer while the length comes from the copy
            // made in `on_uri`, so the view spans the target as it was received.
            std::string_view target(context->target_in_buffer ? context->target_in_buffer : "",
                                    context->target_in_buffer ? context->raw_target.size() : 0);
            // The buffer belongs to the library and its content changes, so the pointer is not
            // kept past this call.
            context->target_in_buffer = nullptr;
            if (const char* why = framing_fault(connection, method, target, version))
                return server.send(connection, *context, Response{400, why}) ? MHD_YES : MHD_NO;
            if (expects_unframed_body(connection)) {
                return server.send(connection, *context, Response{411, "a body needs a Content-Length\n"})
                           ? MHD_YES
                           : MHD_NO;
            }
            const char* length =
                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
            // A body of exactly the limit passes. A chunked body declares no length, so it is
            // measured as it arrives, further down.
            if (length && std::strtoull(length, nullptr, 10) > server.options_.max_body_bytes) {
                return server.send(connection, *context, Response{413, "request body too large\n"}) ? MHD_YES
                                                                                                    : MHD_NO;
            }
            // Returning without a queued answer asks the library to go on and read the body.
            return MHD_YES;
        }
        // This and the next test must come before the body handling: a resumed call carries no
        // data and would otherwise reach `answer` and run the handler a second time.
        if (context->response) {
            Response response = std::move(*context->response);
            context->response.reset();
            return server.send(connection, *context, response) ? MHD_YES : MHD_NO;
        }
        if (context->pending) {
            // Resumed with a held request's answer.
            std::optional<Response> response = context->pending->take();
            // With nothing to take, the call succeeds without queueing an answer.
            return !response || server.send(connection, *context, *response) ? MHD_YES : MHD_NO;
        }
        if (*upload_data_size > 0) {
            // With a limit of 100 and 90 bytes gathered, a piece of 20 is dropped and marks the
            // request. Setting the size to zero below tells the library that the piece was
            // consumed either way, so the body is read to its end and memory stays within the
            // limit.
            if (context->body.size() + *upload_data_size > server.options_.max_body_bytes) {
                context->too_large = true;
            } else {
                context->body.append(upload_data, *upload_data_size);
            }
            *upload_data_size = 0;
            return MHD_YES;
        }
        if (context->too_large) {
            return server.send(connection, *context, Response{413, "request body too large\n"}) ? MHD_YES
                                                                                                : MHD_NO;
        }
        return server.answer(connection, *context) ? MHD_YES : MHD_NO;
    }
};

HttpServer::HttpServer(ServerOptions options) : options_(std::move(options)) {}

HttpServer::~HttpServer() {
    stop();
}

// Adding the same path again replaces its handler. The polling threads read this table without a
// lock and keep pointers into it, so it must not change while the server runs.
void HttpServer::add_route(std::string path, Handler handler) {
    routes_[std::move(path)] = std::move(handler);
}

void HttpServer::add_folder_route(std::string folder, Handler handler,
                                  const std::vector<std::string>& scripts) {
    // The full names are built before `folder` is moved from below. `answer` uses them to count
    // these scripts by name.
    for (const std::string& script : scripts)
        folder_scripts_.insert(folder + "/" + script);
    folder_routes_[std::move(folder)] = std::move(handler);
}

// Does nothing when the server already runs. On failure it returns false with the reason in
// `error_`, and it may be called again.
bool HttpServer::start() {
    if (daemon_)
        return true;
    // A start that failed after opening the root leaves its descriptor behind, and it is closed
    // here before a new one is opened.
    if (root_fd_ >= 0)
        ::close(root_fd_);
    root_fd_ = -1;
    if (!options_.root.empty()) {
        auto root = canonical_root_of(options_.root);
        if (!root) {
            error_ = "root folder not found: " + options_.root;
            return false;
        }
        canonical_root_ = *root;
        // O_PATH gives a handle that only anchors later lookups and cannot be read from. With an
        // empty root option the descriptor stays -1 and file requests get 404.
        root_fd_ = ::open(canonical_root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root_fd_ < 0) {
            error_ = "root folder not found: " + options_.root;
            return false;
        }
    }

    sockaddr_storage address{};
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_ERROR_LOG;
    flags |= MHD_is_feature_supported(MHD_FEATURE_EPOLL) == MHD_YES ? MHD_USE_EPOLL : MHD_USE_POLL;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    // Both views share one zeroed storage, large enough for either family. inet_pton takes numeric
    // addresses only, so "localhost" ends in the error branch.
    if (inet_pton(AF_INET, options_.bind.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(options_.port);
    } else if (inet_pton(AF_INET6, options_.bind.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(options_.port);
        flags |= MHD_USE_IPv6;
    } else {
        error_ = "not a numeric address: " + options_.bind;
        return false;
    }

    // Truncates to whole milliseconds: 2.5 becomes 2500, and anything below 0.001 becomes 0.
    auto to_ms = [](double seconds) { return static_cast<std::int64_t>(seconds * 1000.0); };
    guard_ = std::make_unique<ConnectionGuard>(to_ms(options_.header_deadline_seconds),
                                               to_ms(options_.body_deadline_seconds));
    std::vector<MHD_OptionItem> items = {
        // The logger first, so that the library's messages about the options below reach it too.
        {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(&Callbacks::on_log), this},
        {MHD_OPTION_SOCK_ADDR, 0, &address},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&Callbacks::on_uri), this},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Callbacks::on_completed), this},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Callbacks::on_connection), this},
        {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(options_.connection_limit), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<intptr_t>(options_.per_client_connection_limit),
         nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(options_.idle_timeout_seconds), nullptr},
        // Strict parsing: among others, an HTTP/1.1 request without Host gets 400.
        {MHD_OPTION_STRICT_FOR_CLIENT, 1, nullptr},
    };
    // Giving either half of the pair asks for HTTPS, so a missing half is an error and not a quiet
    // fall back to plain HTTP.
    if (!options_.tls_cert_pem.empty() || !options_.tls_key_pem.empty()) {
        if (options_.tls_cert_pem.empty() || options_.tls_key_pem.empty()) {
            error_ = "HTTPS needs both a certificate and its key";
            return false;
        }
        flags |= MHD_USE_TLS;
        // The item points into `options_`, which lives as long as the server object and so
        // outlasts the daemon.
        items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(options_.tls_cert_pem.c_str())});
        items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(options_.tls_key_pem.c_str())});
    }
    // Held requests and handler threads both suspend connections.
    flags |= MHD_ALLOW_SUSPEND_RESUME;
    // Without handler threads there is no pool, and handlers run on the library's polling threads.
    if (options_.handler_threads > 0)
        pool_ = std::make_unique<HandlerPool>(options_.handler_threads);
    {
        // A previous `stop` leaves this set; unless it is reset, each held request would get its
        // stop answer at once.
        std::lock_guard lock(held_mutex_);
        stopping_ = false;
    }
    // One polling thread is what the library runs without this option.
    if (options_.threads > 1) {
        items.push_back({MHD_OPTION_THREAD_POOL_SIZE, static_cast<intptr_t>(options_.threads), nullptr});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});
    // The guard and the pool must be in place by now, because callbacks can arrive before this
    // call returns.
    daemon_ = MHD_start_daemon(flags, options_.port, nullptr, nullptr, &Callbacks::on_request, this,
                               MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
    if (!daemon_) {
        pool_.reset();
        guard_.reset();
        error_ = "cannot listen on " + options_.bind + ":" + std::to_string(options_.port);
        return false;
    }
    // With port 0 the system picks a free port, so the real one is asked for.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : options_.port;
    return true;
}

void HttpServer::stop() {
    // Every suspended connection is resumed before the library may stop: the held ones with their stop
    // answer (given a moment to leave), then those of the handler threads.
    std::vector<std::pair<std::shared_ptr<PendingReply>, Response>> held;
    {
        // The flag and the copy share one lock with `hold_of`: a request held before this point is
        // in the copy, and a later one sees the flag and is answered there. Entries are copied,
        // not moved, because they must stay in the map until `release` removes them.
        std::lock_guard lock(held_mutex_);
        stopping_ = true;
        for (auto& [key, entry] : held_)
            held.push_back(entry);
    }
    // Answered without the lock, which `release` needs on the library's threads when these
    // requests complete.
    for (auto& [pending, on_stop] : held)
        pending->answer(std::move(on_stop));
    if (daemon_) {
        std::unique_lock lock(held_mutex_);
        // Waits for the stop answers to go out, but for one second at most, so a slow client
        // cannot hold up the shutdown.
        held_left_.wait_for(lock, std::chrono::seconds(1), [&] { return held_.empty(); });
    }
    // The pool object stays (stopped, it runs what it is given inline) for `run_job` callers still about.
    if (pool_)
        pool_->stop();
    if (daemon_)
        MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    {
        std::lock_guard lock(held_mutex_);
        // Drops the entries whose requests did not complete in time.
        held_.clear();
    }
    // Stopping the daemon closes the remaining connections, and each closing still uses the guard.
    guard_.reset();
    if (root_fd_ >= 0)
        ::close(root_fd_);
    root_fd_ = -1;
}

std::uint64_t HttpServer::connections_cut() const {
    // There is no guard before `start` or after `stop`, and the count then reads 0.
    return guard_ ? guard_->cut() : 0;
}

std::uint64_t HttpServer::connections_open() const {
    return guard_ ? guard_->watched() : 0;
}

std::size_t HttpServer::requests_held() const {
    std::lock_guard lock(held_mutex_);
    return held_.size();
}

void HttpServer::run_job(std::function<void()> job) {
    // A refused job is left intact by `submit`, so it can still run below, on the caller's thread.
    // Callers must therefore hold no lock that the job takes.
    if (pool_ && pool_->submit(job))
        return;
    job();
}

// Makes the function a handler calls to put off its answer. It refers to the caller's local
// `held`, so it may be called only while the handler runs. `resting` tells the reply whether the
// connection is already suspended: true on a handler thread, false on a polling thread.
std::function<std::shared_ptr<PendingReply>(Response)> HttpServer::hold_of(MHD_Connection* connection,
                                                                           Context& context, bool resting,
                                                                           bool& held) {
    return [this, connection, &context, resting, &held](Response on_stop) {
        auto pending = std::make_shared<PendingReply>(connection, resting);
        // Kept in the context too, so that `on_request` finds the answer after the resume and
        // `on_completed` can release it.
        context.pending = pending;
        held = true;
        std::lock_guard lock(held_mutex_);
        if (stopping_)
            pending->answer(std::move(on_stop));
        else
            held_.emplace(pending.get(), std::make_pair(pending, std::move(on_stop)));
        return pending;
    };
}

void HttpServer::release(const PendingReply* pending) {
    std::lock_guard lock(held_mutex_);
    // Erases nothing for a reply answered during a stop, which was not registered; the waiting
    // `stop` is woken only when the last entry goes.
    if (held_.erase(pending) > 0 && held_.empty())
        held_left_.notify_all();
}

// Chooses what serves a complete request: an exact route first, then a folder route, then a file
// under the root. Returning true does not mean an answer is queued, since a held or handed-over
// request gets its answer later.
bool HttpServer::answer(MHD_Connection* connection, Context& context) {
    std::string_view target = context.raw_target;
    std::string_view raw_path = target.substr(0, target.find('?'));
    PathCheck check = check_request_path(raw_path);
    if (!check.ok()) {
        return send(connection, context,
                    Response{check.status, check.status == 400 ? "bad request\n" : "not found\n"});
    }

    const Handler* handler = nullptr;
    if (auto route = routes_.find(check.relative); route != routes_.end()) {
        handler = &route->second;
        context.script = route->first;
    } else {
        for (const auto& [folder, folder_handler] : folder_routes_) {
            // For a folder "a/b", the path "a/b/c" matches, while "a/b" itself and "a/bc" do not.
            // The loop goes on after a match, so of several matching folders the last one visited
            // wins.
            if (check.relative.size() > folder.size() &&
                check.relative.compare(0, folder.size(), folder) == 0 &&
                check.relative[folder.size()] == '/') {
                handler = &folder_handler;
                // Its scripts by name; the files under it (which hold battle prefixes) all as one.
                context.script =
                    folder_scripts_.contains(check.relative) ? check.relative : folder + "/files";
            }
        }
    }
    if (handler) {
        Request request;
        request.method = context.method;
        request.path = check.relative;
        request.raw_target = context.raw_target;
        request.client = context.client;
        if (std::size_t q = target.find('?'); q != std::string_view::npos)
            parse_form(target.substr(q + 1), request.fields);
        const char* type =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE);
        // A POST without a content type counts as a form. Comparing only the start lets a suffix
        // such as "; charset=utf-8" through.
        if (context.method == "POST" &&
            (!type || std::strncmp(type, MHD_HTTP_POST_ENCODING_FORM_URLENCODED,
                                   std::strlen(MHD_HTTP_POST_ENCODING_FORM_URLENCODED)) == 0)) {
            parse_form(context.body, request.fields);
        }
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &collect_header, &request.headers);
        // Moved only after the form was parsed from it; the context's body is not used again.
        request.body = std::move(context.body);
        if (!pool_) {
            bool held = false;
            request.hold = hold_of(connection, context, false, held);
            // If the handler held the request, this value is dropped and the pending reply
            // supplies the answer.
            Response response = (*handler)(request);
            if (!held)
                return send(connection, context, response);
            // Held: the connection rests until the answer is given. No request deadline applies meanwhile.
            if (context.watch)
                context.watch->answering();
            // On false nothing is queued here, and `on_request` sends the answer when the library
            // calls it again. Otherwise the answer is taken and sent straight away.
            if (!context.pending->rest())
                return true;
            std::optional<Response> given = context.pending->take();
            return given && send(connection, context, *given);
        }
        // The connection rests while a handler thread makes its answer; the library calls back once it is
        // resumed, and the answer goes out from there. No request deadline applies meanwhile.
        if (context.watch)
            context.watch->answering();
        // Suspended before the job is handed over, since a quick handler thread could otherwise
        // resume the connection before it was suspended.
        MHD_suspend_connection(connection);
        // The context is captured by reference, which holds because a suspended request does not
        // complete and so its context is not deleted.
        std::function<void()> job = [this, &context, connection, handler,
                                     request = std::move(request)]() mutable {
            bool held = false;
            request.hold = hold_of(connection, context, true, held);
            Response response = (*handler)(request);
            // A held request's context belongs to its pending reply from now on.
            if (held)
                return;
            // Stored before the resume: from then on a polling thread may send the answer and
            // delete the context, so nothing after the resume may touch it.
            context.response = std::move(response);
            MHD_resume_connection(connection);
        };
        // A pool that is stopping refuses the job. It then runs here, so that the suspended
        // connection is still resumed.
        if (!pool_->submit(job))
            job();
        return true;
    }

    context.script = "files";
    // HEAD takes the same way as GET, and the library leaves the body out of the answer.
    if (context.method != "GET" && context.method != "HEAD") {
        return send(connection, context, Response{405, "method not allowed\n"});
    }
    if (root_fd_ < 0)
        return send(connection, context, Response{404, "not found\n"});
    int fd = open_under_root(root_fd_, canonical_root_, check.relative);
    if (fd < 0)
        return send(connection, context, Response{404, "not found\n"});
    // The descriptor passes to `send_file`, which closes it or gives it to the library on each
    // path.
    return send_file(connection, context, fd, check.relative);
}

bool HttpServer::send(MHD_Connection* connection, Context& context, const Response& response) {
    // The library copies the body, because the caller's `Response` may be gone before the bytes
    // are sent.
    MHD_Response* r = MHD_create_response_from_buffer(
        response.body.size(), const_cast<char*>(response.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!r)
        return false;
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, response.content_type.c_str());
    MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    for (const auto& [name, value] : response.headers)
        MHD_add_response_header(r, name.c_str(), value.c_str());
    // A refused request may leave part of its body unread: the connection cannot carry another request.
    if (response.status == 400 || response.status == 411 || response.status == 413)
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
    // The request is complete or refused, so its body deadline must not cut the connection while
    // the answer goes out.
    if (context.watch)
        context.watch->answering();
    bool ok = MHD_queue_response(connection, static_cast<unsigned>(response.status), r) == MHD_YES;
    // Gives up this function's reference; a queued response is kept by the library until it has
    // been sent.
    MHD_destroy_response(r);
    log_line(context, response.status, response.body.size());
    return ok;
}

bool HttpServer::send_file(MHD_Connection* connection, Context& context, int fd, std::string_view path) {
    // A small file (every level file) goes out of memory, so its headers and body leave in one write;
    // a larger one is sent from the descriptor.
    constexpr std::uint64_t kInMemoryLimit = 64 * 1024;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return send(connection, context, Response{404, "not found\n"});
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    MHD_Response* r = nullptr;
    if (size <= kInMemoryLimit) {
        std::string body(size, '\0');
        std::size_t got = 0;
        // One read may return less than asked for, so it goes on until the size is reached. A file
        // that has shrunk since the fstat ends the loop early, and the `got` bytes are what is
        // sent.
        while (got < size) {
            ssize_t n = ::read(fd, body.data() + got, size - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        r = MHD_create_response_from_buffer(got, body.data(), MHD_RESPMEM_MUST_COPY);
    } else {
        // On success the library owns the descriptor and closes it with the response, so it is
        // closed here only on failure.
        r = MHD_create_response_from_fd(size, fd);
        if (!r)
            ::close(fd);
    }
    if (!r)
        return false;
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, content_type_of(path).c_str());
    MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    if (context.watch)
        context.watch->answering();
    bool ok = MHD_queue_response(connection, MHD_HTTP_OK, r) == MHD_YES;
    MHD_destroy_response(r);
    log_line(context, 200, size);
    return ok;
}

// Both sending functions call this once per answer, so it counts requests as well as logging them.
void HttpServer::log_line(const Context& context, int status, std::uint64_t bytes) {
    requests_.fetch_add(1, std::memory_order_relaxed);
    if (options_.metrics) {
        // Runs from the creation of the context in `on_uri`, so it includes the wait for the body
        // and any time the request was held.
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - context.arrived;
        options_.metrics->observe(context.script, status, took.count());
    }
    if (!options_.log)
        return;
    // The target is logged with control characters escaped, so one request stays one line.
    std::string target;
    for (unsigned char c : context.raw_target) {
        // A newline, 0x0A, becomes "%0A": the high four bits pick "0" and the low four, 10, pick
        // "A". Other bytes, those above 0x7F included, pass unchanged.
        if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789ABCDEF";
            target += "%";
            target += hex[c >> 4];
            target += hex[c & 15];
        } else {
            target += static_cast<char>(c);
        }
    }
    options_.log(context.client + " " + context.method + " " + target + " " + std::to_string(status) + " " +
                 std::to_string(bytes));
}

}  // namespace kb::server

#include "platform/services/http_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/numeric.h"

namespace kb {

namespace {

// libcurl's global set-up is needed once per process, however many clients are made.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/// True for a token that was never taken from anything (as opposed to one whose owner is gone).
bool is_unowned(const LifeToken& token) {
    // Two tokens are equivalent when neither orders before the other. An expired token still
    // orders apart from an empty one, a difference that `expired()` alone cannot show.
    LifeToken empty;
    return !token.owner_before(empty) && !empty.owner_before(token);
}

/// A header name is a token of letters, digits and a few marks; a value holds no line break or NUL.
bool header_allowed(const std::string& name, const std::string& value) {
    // A value such as "a", a line break and "X: 1" would go out as two headers, so it is refused;
    // so is a name with a space or a colon.
    if (name.empty())
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_';
        if (!ok)
            return false;
    }
    for (char c : value) {
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    }
    return true;
}

// Header names compare without regard to case, since servers differ: "Content-Type" matches
// "content-type". Only ASCII letters are folded, so the locale has no influence.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

/// The local path a `file://` address names (percent-decoded; empty when it names none on this machine),
/// or nothing when `url` is not a `file://` address.
std::optional<std::string> local_path(const std::string& url) {
    if (url.size() < 7 || !same_name(std::string_view(url).substr(0, 7), "file://"))
        return std::nullopt;
    CURLU* parts = curl_url();
    std::optional<std::string> path;
    char* host = nullptr;
    char* decoded = nullptr;
    if (parts && curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_PATH, &decoded, CURLU_URLDECODE) == CURLUE_OK) {
        // Only this machine's files: no host, or "localhost".
        const bool here = curl_url_get(parts, CURLUPART_HOST, &host, 0) != CURLUE_OK || host == nullptr ||
                          host[0] == '\0' || same_name(host, "localhost");
        if (here)
            path = decoded;
    }
    curl_free(host);
    curl_free(decoded);
    curl_url_cleanup(parts);
    // A decoded NUL would cut the path short: such an address names no file (an empty path).
    if (!path || path->find('\0') != std::string::npos)
        return std::string();
    return path;
}

/// Reads the regular file at `path` into `out`, at most `max_bytes`; the failure, or empty text. The open
/// never waits: a FIFO or a device opens at once without blocking and is then refused, so a named pipe in
/// place of a level file cannot hang the frame loop.
std::string read_regular_file(const std::string& path, std::size_t max_bytes, std::string& out) {
    if (path.empty())
        return "not a local file address";
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return "cannot open " + path + ": " + std::strerror(errno);
    struct stat info {};
    std::string error;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + " is not a regular file";
    } else if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
        error = "response larger than " + std::to_string(max_bytes) + " bytes";
    } else {
        char buffer[16384];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = "cannot read " + path + ": " + std::strerror(errno);
                break;
            }
            if (n == 0)
                break;
            // The file may have grown since its size was taken.
            if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
                error = "response larger than " + std::to_string(max_bytes) + " bytes";
                break;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (!error.empty())
        out.clear();
    return error;
}

}  // namespace

std::string HttpResult::header(std::string_view name) const {
    // The first match wins when a name is repeated. An absent header and one with an empty value
    // both give an empty string.
    for (const auto& [n, v] : headers) {
        if (same_name(n, name))
            return std::string(trim(v));
    }
    return {};
}

struct HttpClient::Impl {
    // curl keeps raw pointers to this object, its error buffer and its form data. It is therefore
    // held by `unique_ptr`, which keeps its address fixed while ownership moves between
    // containers.
    struct Transfer {
        CURL* easy = nullptr;
        std::shared_ptr<HttpRequest> request;
        LifeToken owner;
        bool unowned = false;
        HttpHandler handler;
        std::string body;
        HttpHeaders response_headers;
        std::string post_data;
        curl_slist* headers = nullptr;
        bool too_large = false;
        char error[CURL_ERROR_SIZE] = {};
        std::size_t max_bytes = 0;

        // A request made without an owner never counts as abandoned, even though its empty token
        // reports itself expired.
        bool owner_gone() const { return !unowned && owner.expired(); }

        /// Releases the curl handle (taking it out of `multi` first) and its header list.
        void release(CURLM* multi) {
            if (easy) {
                curl_multi_remove_handle(multi, easy);
                curl_easy_cleanup(easy);
            }
            easy = nullptr;
            // curl does not copy the header list, so it is freed only after the handle that uses
            // it.
            curl_slist_free_all(headers);
            headers = nullptr;
        }
    };

    Log& log;
    HttpSettings settings;
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
    /// Requests answered without curl (failed before they could start, or local files read at once);
    /// finished on the next poll.
    std::vector<std::unique_ptr<Transfer>> failed_early;

    Impl(Log& l, HttpSettings s) : log(l), settings(s) {
        global_init();
        // If this fails, `start` sends every request to `failed_early`; `transfers` then stays
        // empty and `poll` never drives a null handle.
        multi = curl_multi_init();
    }

    // Transfers still running are cut off here without their handlers being called. The easy
    // handles have to leave the multi handle before it is cleaned up.
    ~Impl() {
        for (auto& [easy, transfer] : transfers)
            transfer->release(multi);
        transfers.clear();
        curl_multi_cleanup(multi);
    }

    static std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::size_t n = size * count;
        // The check comes before the append, so the body never exceeds the limit: with a limit of
        // 10 and 8 bytes held, a chunk of 3 is refused whole.
        if (t->body.size() + n > t->max_bytes) {
            t->too_large = true;
            return 0;  // anything but n aborts the transfer
        }
        t->body.append(data, n);
        return n;
    }

    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::size_t n = size * count;
        // The data carries no closing NUL, so its length must be passed along.
        std::string_view line = trim(std::string_view(data, n));
        // A status line opens a new response (a redirect or an interim answer): only the last one counts.
        if (line.substr(0, 5) == "HTTP/") {
            t->response_headers.clear();
            return n;
        }
        auto colon = line.find(':');
        // The blank line ending the headers has no colon and is skipped. Past 200 entries further
        // headers are ignored, but n is still returned because any other count would abort the
        // transfer.
        if (colon != std::string_view::npos && t->response_headers.size() < 200)
            t->response_headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                             std::string(trim(line.substr(colon + 1))));
        return n;
    }

    std::shared_ptr<const HttpRequest> start(LifeToken owner, const std::string& url, HttpHandler handler,
                                             const FormFields* form, const HttpHeaders& headers,
                                             long timeout_ms) {
        auto t = std::make_unique<Transfer>();
        t->request = std::make_shared<HttpRequest>();
        t->owner = owner;
        t->unowned = is_unowned(owner);
        t->handler = std::move(handler);
        t->max_bytes = settings.max_response_bytes;
        std::shared_ptr<const HttpRequest> request = t->request;

        if (std::optional<std::string> path = local_path(url)) {
            // Local files are read here rather than by curl, whose open of a FIFO would wait for a writer.
            HttpResult& r = t->request->result_;
            std::string error = read_regular_file(*path, settings.max_response_bytes, r.text);
            r.ok = error.empty();
            std::snprintf(t->error, sizeof t->error, "%s", error.c_str());
            failed_early.push_back(std::move(t));
            return request;
        }
        CURL* easy = multi ? curl_easy_init() : nullptr;
        if (!easy) {
            std::snprintf(t->error, sizeof t->error, "cannot start a request");
            failed_early.push_back(std::move(t));
            return request;
        }
        t->easy = easy;
        curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings.connect_timeout_ms);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms > 0 ? timeout_ms : settings.total_timeout_ms);
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(settings.max_response_bytes));
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!settings.ca_file.empty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, settings.ca_file.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // A server may redirect to another web address, never to a local file.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "kabloom");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::on_data);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::on_header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
        for (const auto& [name, value] : headers) {
            if (!header_allowed(name, value)) {
                log.write("HTTP: header \"" + std::string(name.substr(0, 40)) +
                          "\" left out: not a plain header");
                continue;
            }
            if (curl_slist* list = curl_slist_append(t->headers, (name + ": " + value).c_str()))
                t->headers = list;
        }

        bool ok = curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK;
        if (ok && form) {
            t->post_data = encode_form(easy, *form);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->post_data.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->post_data.c_str());
            // No "Expect: 100-continue" on larger forms: a server that ignores it would cost a second's wait.
            if (curl_slist* list = curl_slist_append(t->headers, "Expect:"))
                t->headers = list;
        }
        if (t->headers)
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
        ok = ok && curl_multi_add_handle(multi, easy) == CURLM_OK;
        if (!ok) {
            curl_easy_cleanup(easy);
            t->easy = nullptr;
            curl_slist_free_all(t->headers);
            t->headers = nullptr;
            std::snprintf(t->error, sizeof t->error, "bad request address");
            failed_early.push_back(std::move(t));
            return request;
        }
        transfers.emplace(easy, std::move(t));
        // Start connecting now rather than at the next poll.
        int running = 0;
        curl_multi_perform(multi, &running);
        return request;
    }

    // Joins the fields as name=value pairs with both sides percent-encoded: the field "a b" with
    // value "1&2" becomes "a%20b=1%262". The "&" test works even for an empty first name, because
    // "=" is always added.
    static std::string encode_form(CURL* easy, const FormFields& fields) {
        std::string out;
        auto append = [&](const std::string& s) {
            char* escaped = curl_easy_escape(easy, s.data(), static_cast<int>(s.size()));
            if (escaped)
                out += escaped;
            curl_free(escaped);
        };
        for (const auto& [name, value] : fields) {
            if (!out.empty())
                out += '&';
            append(name);
            out += '=';
            append(value);
        }
        return out;
    }

    // Needs the easy handle for the status code, so it must run before `release`. The body and
    // headers are kept on failure too, which lets a caller read the text of an error page.
    void finish(Transfer& t, CURLcode code) {
        HttpResult& r = t.request->result_;
        if (t.easy)
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
        r.text = std::move(t.body);
        r.headers = std::move(t.response_headers);
        // Tested first because the abort from `on_data` reaches here as a plain write error, which
        // would hide the real cause.
        if (t.too_large || code == CURLE_FILESIZE_EXCEEDED) {
            r.ok = false;
            r.error = "response larger than " + std::to_string(settings.max_response_bytes) + " bytes";
        } else if (code != CURLE_OK) {
            r.ok = false;
            // curl may leave the buffer empty; the general text for the code then stands in.
            r.error = t.error[0] ? t.error : curl_easy_strerror(code);
        } else if (r.status >= 400) {
            r.ok = false;
            r.error = "HTTP " + std::to_string(r.status);
        } else {
            r.ok = true;
        }
        t.request->done_ = true;
    }

    void poll() {
        std::vector<std::unique_ptr<Transfer>> finished = std::move(failed_early);
        failed_early.clear();
        for (auto& t : finished) {
            HttpResult& r = t->request->result_;
            r.error = t->error;
            if (t->owner_gone()) {
                r = HttpResult{};
                r.error = "owner gone";
            }
            t->request->done_ = true;
        }

        // Requests whose owner is gone are dropped without waiting for them.
        for (auto it = transfers.begin(); it != transfers.end();) {
            if (it->second->owner_gone()) {
                it->second->release(multi);
                it->second->request->result_.error = "owner gone";
                it->second->request->done_ = true;
                it = transfers.erase(it);
            } else {
                ++it;
            }
        }

        if (!transfers.empty()) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                CURL* easy = msg->easy_handle;
                CURLcode code = msg->data.result;
                auto it = transfers.find(easy);
                if (it == transfers.end())
                    continue;
                std::unique_ptr<Transfer> t = std::move(it->second);
                transfers.erase(it);
                finish(*t, code);
                t->release(multi);
                finished.push_back(std::move(t));
            }
        }

        // Handlers run after the bookkeeping, so that one may start new requests.
        for (auto& t : finished) {
            if (t->handler && !t->owner_gone())
                t->handler(t->request->result());
        }
    }
};

HttpClient::HttpClient(Log& log, HttpSettings settings) : impl_(std::make_unique<Impl>(log, settings)) {}

HttpClient::~HttpClient() = default;

std::shared_ptr<const HttpRequest> HttpClient::get(LifeToken owner, const std::string& url,
                                                   HttpHandler on_done, const HttpHeaders& headers,
                                                   long timeout_ms) {
    return impl_->start(std::move(owner), url, std::move(on_done), nullptr, headers, timeout_ms);
}

std::shared_ptr<const HttpRequest> HttpClient::post_form(LifeToken owner, const std::string& url,
                                                         const FormFields& fields, HttpHandler on_done,
                                                         const HttpHeaders& headers, long timeout_ms) {
    return impl_->start(std::move(owner), url, std::move(on_done), &fields, headers, timeout_ms);
}

void HttpClient::poll() {
    impl_->poll();
}

std::size_t HttpClient::in_flight() const {
    // Finished transfers have already left both containers when handlers run, so a handler does
    // not count its own request here.
    return impl_->transfers.size() + impl_->failed_early.size();
}

}  // namespace kb

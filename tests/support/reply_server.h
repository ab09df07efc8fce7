#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "http_server.h"
#include "support/temp_dir.h"

namespace kb::test {

/// Makes a self-signed certificate for 127.0.0.1 with the openssl tool, as "cert.pem" and "key.pem" in
/// `dir`; false when the tool cannot make one.
inline bool make_loopback_certificate(const TempDir& dir) {
    std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        dir.file("key.pem") + "' -out '" + dir.file("cert.pem") + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

/// An in-process server on an ephemeral 127.0.0.1 port (link `kabloom_server_lib`) that answers as a test
/// asks, for checking what a client makes of replies it cannot get from a well-behaved server:
///
///     status.php?code=N      answers status N with the body "error text N"
///     redirect.php?to=URL    answers 302 (or `&code=N`) with "Location: URL"
///     loop.php               answers 302 back to itself, counting the times in `loop_hits()`
///
/// and serves the files under `root()`. With `tls_dir` holding `make_loopback_certificate`'s files it speaks
/// HTTPS.
class ReplyServer {
  public:
    explicit ReplyServer(const TempDir* tls_dir = nullptr) : https_(tls_dir != nullptr) {
        server::ServerOptions options;
        options.port = 0;
        options.root = root_.path();
        if (tls_dir) {
            options.tls_cert_pem = file_text(tls_dir->file("cert.pem"));
            options.tls_key_pem = file_text(tls_dir->file("key.pem"));
        }
        server_ = std::make_unique<server::HttpServer>(options);
        server_->add_route("status.php", [](const server::Request& r) {
            int code = std::atoi(r.field("code").c_str());
            return server::Response{code, "error text " + std::to_string(code)};
        });
        server_->add_route("redirect.php", [](const server::Request& r) {
            int code = r.field("code").empty() ? 302 : std::atoi(r.field("code").c_str());
            server::Response moved{code, "moved"};
            moved.headers.emplace_back("Location", r.field("to"));
            return moved;
        });
        server_->add_route("loop.php", [this](const server::Request&) {
            ++loop_hits_;
            server::Response again{302, "again"};
            again.headers.emplace_back("Location", "loop.php");
            return again;
        });
        if (!server_->start())
            throw std::runtime_error("reply server: " + server_->error());
    }

    /// "http://127.0.0.1:PORT/" (or "https://...").
    std::string base_url() const {
        return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(server_->port()) +
               "/";
    }
    /// The address of `redirect.php` sending the client on to `to` with status `code`.
    std::string redirect_to(const std::string& to, int code = 302) const {
        return base_url() + "redirect.php?code=" + std::to_string(code) + "&to=" + escape(to);
    }
    const TempDir& root() const { return root_; }
    int loop_hits() const { return loop_hits_.load(); }

  private:
    /// Escapes the characters that would end the query argument.
    static std::string escape(const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '&' || c == '=' || c == '?' || c == '%' || c == '#' || c == '+' || c == ' ') {
                static const char digits[] = "0123456789ABCDEF";
                out += '%';
                out += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
                out += digits[static_cast<unsigned char>(c) & 0xF];
            } else {
                out += c;
            }
        }
        return out;
    }

    TempDir root_;
    bool https_ = false;
    std::atomic<int> loop_hits_{0};
    std::unique_ptr<server::HttpServer> server_;
};

}  // namespace kb::test

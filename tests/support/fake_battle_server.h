#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/raw_http.h"

namespace kb::test {

/// A request as the fake battle server saw it.
struct FakeRequest {
    std::string method;
    std::string path;  ///< after the base address ("bomber_write_over.php", "b1.txt"), decoded
    std::vector<std::pair<std::string, std::string>> fields;
    RawHttpMessage message;

    /// The named form field, or empty text.
    std::string field(const std::string& name) const;
    std::string header(const std::string& name) const { return message.header(name); }
};

struct FakeReply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

/// A small in-process stand-in for the battle server, on 127.0.0.1 and an ephemeral port, for the client's
/// tests: the six scripts with their plain effects on an in-memory folder, plain GETs of its files (an absent
/// file reads as empty text), every request recorded, and a hook that may answer a request in place of the
/// scripts (to fail it, or to answer with headers). One connection at a time, each closed after its answer.
///
///     kb::test::FakeBattleServer server;
///     server.answer_with([](const FakeRequest& r) -> std::optional<FakeReply> {
///         if (r.path == "bomber_keep_then_insert.php") return FakeReply{500, "no"};
///         return std::nullopt;   // the script's own effect
///     });
///     world config: c.services.battle_server = server.base_url();
///
/// The slot scripts: the first join of a free slot gets "wait+" and a new prefix ("p1", "p2", ...), the
/// next "join+" and the same prefix, after which the wait script answers "join"; a join from the device
/// that waits (same `X-Kabloom-Device`) is a Cancel and frees the slot.
class FakeBattleServer {
  public:
    using Hook = std::function<std::optional<FakeReply>(const FakeRequest&)>;
    /// Changes a reply on its way out (to add headers), whoever made it.
    using Dresser = std::function<void(const FakeRequest&, FakeReply&)>;

    FakeBattleServer();
    ~FakeBattleServer();
    FakeBattleServer(const FakeBattleServer&) = delete;
    FakeBattleServer& operator=(const FakeBattleServer&) = delete;

    /// "http://127.0.0.1:PORT/bomber_file/"
    std::string base_url() const;
    /// Answers requests before the scripts do; `std::nullopt` from the hook lets the script answer. The hook
    /// runs on the server's thread under its lock: it must not call the server back.
    void answer_with(Hook hook);
    /// Every reply passes through `dresser` before it is sent; it runs as the hook does.
    void dress_replies(Dresser dresser);
    /// Requests seen so far, in arrival order.
    std::vector<FakeRequest> requests() const;
    /// Requests seen so far for `path`.
    std::vector<FakeRequest> requests_for(const std::string& path) const;
    std::string file(const std::string& name) const;
    void set_file(const std::string& name, std::string content);

  private:
    void serve();
    FakeReply script(const FakeRequest& request);

    LoopbackListener listener_;
    mutable std::mutex mutex_;
    Hook hook_;
    Dresser dresser_;
    std::vector<FakeRequest> requests_;
    std::map<std::string, std::string> files_;
    struct Slot {
        std::string prefix;
        std::string waiting_device;
        bool joined = false;
    };
    std::map<std::string, Slot> slots_;
    int prefixes_made_ = 0;
    std::thread thread_;
};

}  // namespace kb::test

#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/raw_http.h"

namespace kb::test {

/// An HTTP proxy on 127.0.0.1 and an ephemeral port in front of a server on `target_port`, for the network
/// tests: it forwards each request as it came (one server connection per request) and can
///
/// - delay every request on its way to the server and every reply on its way back, each by a fixed time,
/// - drop the replies of the next N requests that match a filter: the request reaches the server and does
///   its work, but its reply is thrown away and the client's connection closed (a reply lost on the way),
/// - or swallow them: the same, with the client's connection left open, so only its time-out ends the wait,
/// - pause: hold every reply until `resume`.
///
///     kb::test::ServerProcess server(root);
///     kb::test::LoopbackProxy proxy(server.port());
///     proxy.drop_replies(1, [](const RawHttpMessage& r) { return r.body.find("pl_1_ani") != npos; });
///     c.services.battle_server = proxy.base_url() + "bomber_file/";
class LoopbackProxy {
  public:
    using Filter = std::function<bool(const RawHttpMessage& request)>;
    /// Told of each reply just after it went back to the client (on the proxy's own thread), with the moment
    /// its request had come in whole.
    using ReplyObserver = std::function<void(const RawHttpMessage& request, const RawHttpMessage& reply,
                                             std::chrono::steady_clock::time_point request_came)>;

    explicit LoopbackProxy(std::uint16_t target_port);
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    std::uint16_t port() const { return listener_.port(); }
    /// "http://127.0.0.1:PORT/"
    std::string base_url() const;

    /// Every reply waits this long before it goes back.
    void set_delay(std::chrono::milliseconds delay);
    /// Every request waits `request` before it goes on to the server, every reply `reply` before it goes
    /// back: a line with a delay each way.
    void set_delays(std::chrono::milliseconds request, std::chrono::milliseconds reply);
    /// `observer` hears of every reply from now on (empty: none).
    void observe_replies(ReplyObserver observer);
    /// The replies of the next `count` requests for which `which` holds (every request when empty) are
    /// dropped.
    void drop_replies(int count, Filter which = {});
    /// The replies of the next `count` requests for which `which` holds (every request when empty) are
    /// swallowed: read from the server and never sent on, the client's connection left open, as a reply
    /// lost on a connection that stays up.
    void swallow_replies(int count, Filter which = {});
    /// Replies are held until `resume`.
    void pause();
    void resume();

    /// Requests forwarded so far, and replies dropped so far.
    int forwarded() const;
    int dropped() const;
    int swallowed() const;

  private:
    void accept_loop();
    void serve(int client);

    std::uint16_t target_port_;
    LoopbackListener listener_;
    mutable std::mutex mutex_;
    std::condition_variable resumed_;
    std::chrono::milliseconds request_delay_{0};
    std::chrono::milliseconds delay_{0};
    ReplyObserver observer_;
    int drops_left_ = 0;
    Filter drop_filter_;
    int swallows_left_ = 0;
    Filter swallow_filter_;
    int swallowed_ = 0;
    bool paused_ = false;
    bool stopping_ = false;
    int forwarded_ = 0;
    int dropped_ = 0;
    std::vector<int> open_fds_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

/// A filter for `LoopbackProxy::drop_replies`: every `n`th request for a battle's play files (the two
/// players' state and event files, counted from the first); the lobby's and the map's requests pass.
LoopbackProxy::Filter every_nth_play_request(int n);

}  // namespace kb::test

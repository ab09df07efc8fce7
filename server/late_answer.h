#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "http_server.h"

namespace kb::server {

/// The answer to one request that work started by its handler gives, from any thread: when it comes before
/// the handler returns, the handler returns it (no hold, no hand-off); when it comes later, the request is
/// held meanwhile and the answer goes out through its pending reply.
class LateAnswer {
  public:
    /// `on_stop` answers the request if it is held and the server stops first.
    explicit LateAnswer(Response on_stop = Response{503, "server stopping\n"})
        : on_stop_(std::move(on_stop)) {}
    LateAnswer(const LateAnswer&) = delete;
    LateAnswer& operator=(const LateAnswer&) = delete;

    /// Gives the answer; later ones are ignored. Safe from any thread.
    void give(Response response);
    /// Replaces the stop answer; only before `take_or_hold`.
    void set_on_stop(Response on_stop) { on_stop_ = std::move(on_stop); }

    /// For the handler, once it has started the work: the answer, when it has come already; otherwise the
    /// request is held and the returned response is not sent. A request that cannot be held (no
    /// `Request::hold`, as when a handler is called directly) waits for the answer here.
    Response take_or_hold(const Request& request);

  private:
    std::mutex mutex_;
    std::condition_variable given_;
    Response on_stop_;
    bool returned_ = false;  ///< the handler has returned: an answer goes out through `pending_`
    bool answered_ = false;
    std::optional<Response> early_;
    std::shared_ptr<PendingReply> pending_;
};

}  // namespace kb::server

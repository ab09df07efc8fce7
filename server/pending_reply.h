#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "http_server.h"

namespace kb::server {

/// A request whose answer is made later, from any thread: its connection rests, suspended in the library,
/// with no thread waiting on it, until `answer` resumes it. Made by `Request::hold`.
class PendingReply {
  public:
    /// `resting`: the connection is suspended already (a handler thread made the hold).
    PendingReply(MHD_Connection* connection, bool resting) : connection_(connection), resting_(resting) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    /// Sends `response` unless the request has been answered already; true when this call answered it.
    /// Safe from any thread, also after the server has stopped (it answered every held request then).
    bool answer(Response response);

    /// For the server, once the handler that made the hold has returned on a polling thread: suspends the
    /// connection unless the answer is in already; true when it is (take it with `take`).
    bool rest();
    /// For the server: the answer, once given.
    std::optional<Response> take();

  private:
    std::mutex mutex_;
    MHD_Connection* connection_;
    bool resting_;
    bool answered_ = false;
    std::optional<Response> response_;
};

}  // namespace kb::server

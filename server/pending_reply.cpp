#include "pending_reply.h"

#include <microhttpd.h>

namespace kb::server {

bool PendingReply::answer(Response response) {
    std::lock_guard lock(mutex_);
    if (answered_)
        return false;
    answered_ = true;
    response_ = std::move(response);
    // Resumed under the lock, so that `rest` cannot suspend the connection after this.
    if (resting_)
        MHD_resume_connection(connection_);
    return true;
}

bool PendingReply::rest() {
    std::lock_guard lock(mutex_);
    if (answered_)
        return true;
    MHD_suspend_connection(connection_);
    resting_ = true;
    return false;
}

std::optional<Response> PendingReply::take() {
    std::lock_guard lock(mutex_);
    std::optional<Response> out = std::move(response_);
    response_.reset();
    return out;
}

}  // namespace kb::server

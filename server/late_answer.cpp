/*
 * Settles which side delivers a response that another thread may produce: whichever of give and
 * take_or_hold takes the mutex second sees what the first left behind and completes the exchange.
 */
#include "late_answer.h"

#include "pending_reply.h"

namespace kb::server {

void LateAnswer::give(Response response) {
    std::shared_ptr<PendingReply> pending;
    {
        std::lock_guard lock(mutex_);
        if (answered_)
            return;
        answered_ = true;
        if (!returned_) {
            early_ = std::move(response);
            given_.notify_all();
            return;
        }
        pending = pending_;
    }
    // Answered from a copied pointer after the lock is released, so nothing the pending reply does
    // runs under mutex_.
    if (pending)
        pending->answer(std::move(response));
}

Response LateAnswer::take_or_hold(const Request& request) {
    std::unique_lock lock(mutex_);
    if (!answered_ && !request.hold)
        given_.wait(lock, [&] { return answered_; });
    if (answered_) {
        returned_ = true;
        return std::move(*early_);
    }
    // Held under the lock, so that an answer given meanwhile finds the pending reply.
    pending_ = request.hold(on_stop_);
    returned_ = true;
    return Response{};
}

}  // namespace kb::server

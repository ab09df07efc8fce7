#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/log.h"

namespace kb::battle {

/// Events from the other device waiting to be applied, in arrival order: each frame applies at most
/// `per_frame` of them and carries the rest to the next frames, so no message can make one frame's work
/// grow; at most `max_waiting` wait, and an event past that is refused.
template <class Event>
class PacedQueue {
  public:
    PacedQueue(std::size_t per_frame, std::size_t max_waiting) : per_frame_(per_frame), max_(max_waiting) {}

    /// Adds an event to wait its turn; false (and nothing kept) when `max_waiting` wait already.
    bool push(Event event) {
        if (waiting_.size() >= max_)
            return false;
        waiting_.push_back(std::move(event));
        return true;
    }
    /// Applies waiting events with `apply(const Event&)` until this frame's share of `frame` is used;
    /// may run several times a frame (each reply applies at once what the share still allows).
    template <class Apply>
    void apply(std::int64_t frame, Apply&& apply) {
        if (frame != frame_) {
            frame_ = frame;
            used_ = 0;
        }
        while (used_ < per_frame_ && !waiting_.empty()) {
            Event event = std::move(waiting_.front());
            waiting_.pop_front();
            ++used_;
            apply(event);
        }
    }
    std::size_t waiting() const { return waiting_.size(); }
    void clear() { waiting_.clear(); }

  private:
    std::size_t per_frame_;
    std::size_t max_;
    std::deque<Event> waiting_;
    std::int64_t frame_ = -1;
    std::size_t used_ = 0;
};

/// Says in `log`, the first time `dropped` is not 0 (`logged` remembers it), how many of `what` a peer's
/// message brought past what real play sends.
inline void log_dropped_once(Log& log, bool& logged, std::string_view who, std::string_view what,
                             std::size_t dropped) {
    if (dropped == 0 || logged)
        return;
    logged = true;
    log.write(std::string(who) + ": " + std::to_string(dropped) + " of " + std::string(what) +
              " dropped, more than real play sends (logged once)");
}

}  // namespace kb::battle

/*
 * Keeps a bounded queue of recent lines and a count of those not yet taken, from which take
 * derives what to hand over and what was lost.
 */
#include "platform/core/log.h"

#include <algorithm>

namespace kb {

Log::Log(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

void Log::write(std::string_view line) {
    if (recent_.size() == capacity_)
        recent_.pop_front();
    recent_.emplace_back(line);
    ++untaken_;
    if (sink_)
        sink_(recent_.back());
}

bool Log::write_once(std::string_view line) {
    if (!written_once_.emplace(line).second)
        return false;
    write(line);
    return true;
}

Log::Taken Log::take() {
    Taken out;
    // With capacity 3 and five lines written since the last take, held is 3 and dropped is 2.
    const std::size_t held = static_cast<std::size_t>(std::min<std::uint64_t>(untaken_, recent_.size()));
    out.dropped = untaken_ - held;
    out.lines.assign(recent_.end() - static_cast<std::ptrdiff_t>(held), recent_.end());
    untaken_ = 0;
    return out;
}

bool Log::contains(std::string_view line) const {
    return std::find(recent_.begin(), recent_.end(), line) != recent_.end();
}

// Leaves written_once_ alone, so write_once still suppresses earlier lines.
void Log::clear() {
    recent_.clear();
    untaken_ = 0;
}

}  // namespace kb

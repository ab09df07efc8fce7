#include "full_log.h"

#include <chrono>
#include <cstdio>

namespace kb::server {

void FullLog::note(const std::function<std::string()>& line) {
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    std::int64_t last = written_at_.load();
    const bool written_lately = last != kNever && now - last < kSeconds;
    // Of the threads refused at once, the one that moves the time writes.
    if (written_lately || !written_at_.compare_exchange_strong(last, now))
        return;
    const std::string text = line();
    if (log_)
        log_(text);
    else
        std::fprintf(stderr, "kabloom-server: %s\n", text.c_str());
}

}  // namespace kb::server

#include "platform/core/log.h"

#include <algorithm>

namespace kb {

void Log::write(std::string_view line) {
    all_.emplace_back(line);
    if (sink_)
        sink_(all_.back());
}

bool Log::write_once(std::string_view line) {
    if (!written_once_.emplace(line).second)
        return false;
    write(line);
    return true;
}

std::vector<std::string> Log::take() {
    std::vector<std::string> out(all_.begin() + static_cast<std::ptrdiff_t>(taken_), all_.end());
    taken_ = all_.size();
    return out;
}

bool Log::contains(std::string_view line) const {
    return std::find(all_.begin(), all_.end(), line) != all_.end();
}

void Log::clear() {
    all_.clear();
    taken_ = 0;
}

}  // namespace kb

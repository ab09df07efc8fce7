#include "battle/exchange/state_writes.h"

#include <utility>

namespace kb::battle {

bool StateWrites::due(std::string_view key, double now) const {
    return !written_ || key != key_ || now - at_ >= kMostSecondsBetween || now < at_;
}

void StateWrites::started(std::string key, double now) {
    key_ = std::move(key);
    at_ = now;
    written_ = true;
}

void StateWrites::ended(bool ok) {
    if (!ok)
        written_ = false;
}

}  // namespace kb::battle

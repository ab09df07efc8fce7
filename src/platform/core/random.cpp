#include "platform/core/random.h"

namespace kb {

int Random::range(int lo, int hi) {
    if (hi <= lo)
        return lo;
    std::uniform_int_distribution<int> dist(lo, hi - 1);
    return dist(engine_);
}

float Random::range(float lo, float hi) {
    if (!(hi > lo))
        return lo;
    // Both bounds included: draw on [0, 1] by integer steps so hi itself can come up.
    constexpr std::uint64_t kSteps = 1u << 24;
    std::uniform_int_distribution<std::uint64_t> dist(0, kSteps);
    float t = static_cast<float>(dist(engine_)) / static_cast<float>(kSteps);
    float v = lo + (hi - lo) * t;
    return v > hi ? hi : v;
}

}  // namespace kb

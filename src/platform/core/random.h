#pragma once

#include <cstdint>
#include <random>

namespace kb {

/// The one seedable random generator of the engine. Game code draws only from here so that a fixed seed
/// replays a run exactly.
class Random {
  public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}

    /// Restarts the sequence from `seed`.
    void seed(std::uint64_t seed) { engine_.seed(seed); }

    /// A uniform integer from lo up to but not including hi; returns lo when hi <= lo.
    int range(int lo, int hi);

    /// A uniform real within both bounds; returns lo when hi <= lo.
    float range(float lo, float hi);

    /// A uniform real in [0, 1].
    float value() { return range(0.0f, 1.0f); }

  private:
    std::mt19937_64 engine_;
};

}  // namespace kb

#pragma once

#include "platform/core/math.h"

namespace kb {
class GameObject;
}

namespace kb::bomber {

/// The timing and the cell that every bomb of the bomber games shares: a bomb lies on the cell its
/// position rounds to, goes off 3 s after it was placed, and a flame that touches it sets its clock to
/// 2.8 s, so that it follows 0.2 s later. Each bomb class keeps its own clock (`time_count`, seconds since
/// it was placed) and adds only what its rules give it.
class BombFuse {
  public:
    /// Seconds from placing to exploding.
    static constexpr float kSeconds = 3.0f;
    /// Where a flame's touch sets the clock.
    static constexpr float kChainedAt = 2.8f;

    /// The field index of the cell a bomb at `position` lies on (a position up to 0.3 of a cell short of a
    /// cell's centre counts there).
    static int cell_index(Vec3 position);
    /// Adds the frame time `dt` (seconds) to `clock`; true once the clock is past `seconds`.
    static bool burns_out(float& clock, float dt, float seconds = kSeconds);
    /// True for a flame of an explosion (tag "explo").
    static bool is_flame(const GameObject& other);
    /// `other` touched the bomb: when it is a flame, the clock jumps to `kChainedAt`.
    static void catch_flame(float& clock, const GameObject& other);
};

}  // namespace kb::bomber

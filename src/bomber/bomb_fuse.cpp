/*
 * Works on a clock the caller owns, so the fuse itself keeps no state between calls.
 */
#include "bomber/bomb_fuse.h"

#include "bomber/grid.h"
#include "platform/core/game_object.h"
#include "platform/core/numeric.h"

namespace kb::bomber {

int BombFuse::cell_index(Vec3 position) {
    // For example, x 2.8 gives column 3, while x 2.6 still gives column 2.
    return truncate_to_int(position.x + 0.3f) + truncate_to_int(position.y + 0.3f) * grid::stride;
}

bool BombFuse::burns_out(float& clock, float dt, float seconds) {
    clock += dt;
    return clock > seconds;
}

bool BombFuse::is_flame(const GameObject& other) {
    return other.tag() == "explo";
}

void BombFuse::catch_flame(float& clock, const GameObject& other) {
    if (is_flame(other))
        clock = kChainedAt;
}

}  // namespace kb::bomber

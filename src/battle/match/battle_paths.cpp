/*
 * Scales enemy speed by level, capped at 5: kind 4 at level 20 gives 6.6, so 5.
 */
#include "battle/match/battle_paths.h"

#include <algorithm>

namespace kb::battle {

float enemy_speed(int kind, int level) {
    const EnemyKind& k = kEnemyKinds[std::clamp(kind, 0, 4)];
    return std::min(k.base_speed * (static_cast<float>(level) * 0.1f + 1.0f), 5.0f);
}

}  // namespace kb::battle

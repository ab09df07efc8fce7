#include "battle/match/walk_on.h"

#include <cmath>

namespace kb::battle {

namespace {

/// The next stop from `p`: the next cell's centre on its line, or the centre before it when any cell the
/// figure would overlap there may not be entered.
Vec3 next_stop(Vec3 p, int xx, int yy, const CellTest& may_enter) {
    const auto ahead = [](float at, int step) {
        return step > 0 ? std::floor(at) + 1.0f : std::ceil(at) - 1.0f;
    };
    const bool across = xx != 0;
    const float along = across ? ahead(p.x, xx) : ahead(p.y, yy);
    const float side = across ? p.y : p.x;
    for (const float s : {std::floor(side), std::ceil(side)}) {
        const int c = static_cast<int>(across ? along : s);
        const int r = static_cast<int>(across ? s : along);
        if (!may_enter(c, r)) {
            const float back = along - static_cast<float>(across ? xx : yy);
            return across ? Vec3{back, p.y, p.z} : Vec3{p.x, back, p.z};
        }
    }
    return across ? Vec3{along, p.y, p.z} : Vec3{p.x, along, p.z};
}

}  // namespace

Vec3 walk_on(Vec3 p, int xx, int yy, float distance, const CellTest& may_enter) {
    for (int leg = 0; leg < 2 && distance > 0.0f && (xx != 0 || yy != 0); ++leg) {
        const Vec3 goal = next_stop(p, xx, yy, may_enter);
        const float gap = std::hypot(goal.x - p.x, goal.y - p.y);
        p = move_towards(p, goal, distance);
        distance -= gap;
        if (gap <= 0.0f)
            break;
    }
    return p;
}

}  // namespace kb::battle

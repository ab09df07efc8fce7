#pragma once

#include <optional>
#include <utility>

#include "bomber/direction.h"
#include "platform/core/math.h"
#include "platform/core/numeric.h"

namespace kb::bomber {

/// Cell-to-cell walking of a bomber figure under four direction presses: reversal at once between cells,
/// turns queued until the next cell centre, a stop at the next centre when the control is let go, and a
/// check of the cell ahead before every step. The figure's class owns one and moves its object to the
/// positions it returns. The fields keep the names the rules use.
class GridWalker {
  public:
    /// Walking up; at most one of the four directions is set.
    bool move_up = false;
    /// Walking down.
    bool move_down = false;
    /// Walking left.
    bool move_left = false;
    /// Walking right.
    bool move_right = false;
    /// The figure is walking.
    bool move_status = false;
    /// A turn up is queued for the next cell centre.
    bool move_up_wait = false;
    /// A turn down is queued.
    bool move_down_wait = false;
    /// A turn left is queued.
    bool move_left_wait = false;
    /// A turn right is queued.
    bool move_right_wait = false;
    /// A turn is queued: stop at the next cell centre to take it.
    bool wait_change_status = false;
    /// A direction control is held.
    bool press_status = false;
    /// Frames walked since the last cell centre (downward and leftward walking).
    int frame_time = 0;

    /// A direction control was pressed: walk that way now when idle or reversing, else queue the turn.
    void press(Dir d);

    /// Column and row of the cell ahead of position `p` walking `d` (truncating towards zero).
    static std::pair<int, int> cell_ahead(Dir d, Vec3 p);

    /// What one frame of walking did.
    struct Step {
        Vec3 position;           ///< where the figure stands now
        std::optional<Dir> dir;  ///< the direction walked or tried this frame (its animation); none: idle
    };

    /// One frame of walking from `p` at `speed` cells per second for `dt` seconds. `may_enter(col, row)`
    /// says whether the cell ahead may be entered. At most one direction is walked, in the order up,
    /// down, left, right.
    template <class MayEnter>
    Step walk(Vec3 p, float speed, float dt, MayEnter&& may_enter) {
        for (Dir d : {Dir::up, Dir::down, Dir::left, Dir::right}) {
            if (!flag(d))
                continue;
            auto [c, r] = cell_ahead(d, p);
            if (!may_enter(c, r)) {
                flag(d) = false;
                move_status = false;
                return {p, d};
            }
            return {advance(d, p, speed * dt), d};
        }
        return {p, std::nullopt};
    }

    /// Idle work after walking: when not walking, snap to the nearest cell centre and start the first
    /// queued direction (up, down, left, right). Returns the new position.
    Vec3 settle(Vec3 p);

    /// The walk flag of a direction.
    bool& flag(Dir d);
    bool& wait_flag(Dir d);
    bool any_direction() const { return move_up || move_down || move_left || move_right; }
    /// The direction being walked (the first flag set, in the order up, down, left, right), if any.
    std::optional<Dir> walking() const {
        if (move_up)
            return Dir::up;
        if (move_down)
            return Dir::down;
        if (move_left)
            return Dir::left;
        if (move_right)
            return Dir::right;
        return std::nullopt;
    }

  private:
    Vec3 advance(Dir d, Vec3 p, float max_step);
};

}  // namespace kb::bomber

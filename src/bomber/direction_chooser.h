#pragma once

#include <cmath>

#include "platform/core/math.h"
#include "platform/core/numeric.h"
#include "platform/core/random.h"

namespace kb::bomber {

/// How a bomber enemy roams the grid: it walks from cell centre to cell centre and, at each centre,
/// chooses a direction with `gen_huong` (straight on while it can, then clockwise, counter-clockwise, back;
/// a random start after five choices on one axis; standing when boxed in). Enemy classes own one and
/// move their object to the positions it returns. The fields keep the names the rules use.
class DirectionChooser {
  public:
    int xx = 0;               ///< current direction, -1, 0 or 1; (0, 0) is standing
    int yy = 0;               ///< its vertical part
    int rand_store = 0;       ///< code last chosen: 0 up, 1 right, 2 down, 3 left
    int times_gen_huong = 0;  ///< consecutive choices on the same axis
    int xx_store = 0;         ///< direction of the previous choice
    int yy_tore = 0;          ///< its vertical part

    bool standing() const { return xx == 0 && yy == 0; }

    /// Chooses the direction at position `p`. `may_enter(col, row)` says whether a neighbour cell is free.
    template <class MayEnter>
    void gen_huong(Vec3 p, Random& random, MayEnter&& may_enter) {
        int r = times_gen_huong < 5 ? rand_store : random.range(0, 4);
        const int c0 = truncate_to_int(p.x + 0.5f);
        const int r0 = truncate_to_int(p.y + 0.5f);
        set_code(r);
        for (int i = 0;; ++i) {
            if (i == 4) {
                xx = 0;
                yy = 0;
                break;
            }
            if (may_enter(c0 + xx, r0 + yy))
                break;
            r = (r + i + 1) % 4;
            set_code(r);
        }
        const bool same_axis = (xx == xx_store && yy == yy_tore) || (xx == -xx_store && yy == -yy_tore);
        times_gen_huong = same_axis ? times_gen_huong + 1 : 0;
        rand_store = r;
        xx_store = xx;
        yy_tore = yy;
    }

    /// One frame of roaming from `root` at `speed` cells per second for `dt` seconds; returns the new
    /// position. Chooses again at each cell centre, when a cell being entered leftward or downward turns
    /// out blocked (back to the centre just left), and on every frame while standing.
    template <class MayEnter>
    Vec3 walk(Vec3 root, float speed, float dt, Random& random, MayEnter&& may_enter) {
        const float step = speed * dt;
        Vec3 target{root.x + static_cast<float>(xx), root.y + static_cast<float>(yy), 0.0f};
        Vec3 q = move_towards(root, target, step);
        if (standing()) {
            gen_huong(q, random, may_enter);
            return q;
        }
        Vec3 n{q.x + static_cast<float>(xx) * step, q.y + static_cast<float>(yy) * step, 0.0f};
        if (line_sum(n) == line_sum(q)) {
            if (line_sum(q) == line_sum(root))
                return q;
            // Just left a whole-number line (walking left or down): check the cell being entered.
            const int c = truncate_to_int(q.x + 0.5f + static_cast<float>(xx));
            const int r = truncate_to_int(q.y + 0.5f + static_cast<float>(yy));
            if (may_enter(c, r))
                return q;
            Vec3 back{static_cast<float>(truncate_to_int(q.x + 0.5f)),
                      static_cast<float>(truncate_to_int(q.y + 0.5f)), 0.0f};
            gen_huong(back, random, may_enter);
            return back;
        }
        // The next step would reach the next cell centre: snap to it and choose.
        Vec3 centre{static_cast<float>(round_half_even(q.x)), static_cast<float>(round_half_even(q.y)), 0.0f};
        gen_huong(centre, random, may_enter);
        return centre;
    }

    /// For an enemy at `root` walking into a cell that turned solid after it chose the way (a wall laid
    /// in its path): it turns back to the centre it left when that is free, or, within one `step` of
    /// that centre or standing on a centre, goes back onto it and chooses again. Returns where it stands.
    template <class MayEnter>
    Vec3 turn_back(Vec3 root, float step, Random& random, MayEnter&& may_enter) {
        if (standing())
            return root;
        // The centre being walked to and the one left: rounding towards the walk reaches the first.
        const int c_to = xx > 0   ? truncate_to_int(std::floor(root.x)) + 1
                         : xx < 0 ? truncate_to_int(std::ceil(root.x)) - 1
                                  : round_half_even(root.x);
        const int r_to = yy > 0   ? truncate_to_int(std::floor(root.y)) + 1
                         : yy < 0 ? truncate_to_int(std::ceil(root.y)) - 1
                                  : round_half_even(root.y);
        if (may_enter(c_to, r_to))
            return root;
        const int c_from = c_to - xx;
        const int r_from = r_to - yy;
        if (!may_enter(c_from, r_from))
            return root;  // walled in on both sides: nowhere better to go
        const Vec3 from{static_cast<float>(c_from), static_cast<float>(r_from), 0.0f};
        if (std::fabs(root.x - from.x) + std::fabs(root.y - from.y) <= step) {
            gen_huong(from, random, may_enter);
            return from;
        }
        xx = -xx;
        yy = -yy;
        rand_store = (rand_store + 2) % 4;
        xx_store = xx;
        yy_tore = yy;
        return root;
    }

  private:
    void set_code(int r) {
        static constexpr int dx[4] = {0, 1, 0, -1};
        static constexpr int dy[4] = {1, 0, -1, 0};
        xx = dx[r];
        yy = dy[r];
    }
    static int line_sum(Vec3 p) { return truncate_to_int(p.x) + truncate_to_int(p.y); }
};

}  // namespace kb::bomber

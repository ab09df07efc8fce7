#pragma once

#include "bomber/direction.h"
#include "bomber/grid.h"

namespace kb::bomber {

/// What a ray puts on a cell.
enum class FlameKind {
    segment,  ///< a ray piece short of the tip
    tip,      ///< the last piece of a full-length ray
    effect,   ///< the blast effect on the shown tile that stopped the ray
};

/// The flame rays of an exploding bomb: from the bomb's cell a straight ray in each direction of up to
/// `length` cells, stopping at the first shown tile of any name, where the blast effect goes instead.
/// Every bomb class casts its rays through here and only decides what to create for each piece.
class BlastRays {
  public:
    /// The rotation in degrees of a flame piece (segments lie horizontal, tips point up at 0).
    static float rotation(Dir d, FlameKind kind);

    /// Casts one ray from column `c`, row `r`. `spawn(col, row, kind, rotation)` creates each piece. A shown
    /// tile stops the ray unless `passes(tile)` lets the flame through it (a flame is placed on it and the
    /// ray goes on); hidden tiles are always passed.
    template <class Spawn, class Passes>
    static void ray(const TileBank& bank, int c, int r, Dir d, int length, Spawn&& spawn, Passes&& passes) {
        for (int i = 1; i <= length; ++i) {
            const int col = c + dir_dx(d) * i;
            const int row = r + dir_dy(d) * i;
            GameObject* t = tile_at(bank, col, row);
            if (t == nullptr)
                return;  // off the field (the stone ring normally stops every ray first)
            if (shown(t) && !passes(*t)) {
                spawn(col, row, FlameKind::effect, rotation(d, FlameKind::effect));
                return;
            }
            FlameKind kind = i == length ? FlameKind::tip : FlameKind::segment;
            spawn(col, row, kind, rotation(d, kind));
        }
    }
    /// A ray that every shown tile stops.
    template <class Spawn>
    static void ray(const TileBank& bank, int c, int r, Dir d, int length, Spawn&& spawn) {
        ray(bank, c, r, d, length, spawn, stops_at_every_shown_tile);
    }

    /// The four rays in the order up, down, right, left.
    template <class Spawn, class Passes>
    static void cross(const TileBank& bank, int c, int r, int length, Spawn&& spawn, Passes&& passes) {
        for (Dir d : {Dir::up, Dir::down, Dir::right, Dir::left})
            ray(bank, c, r, d, length, spawn, passes);
    }
    template <class Spawn>
    static void cross(const TileBank& bank, int c, int r, int length, Spawn&& spawn) {
        cross(bank, c, r, length, spawn, stops_at_every_shown_tile);
    }

    /// The pass-through rules: none (every shown tile stops the ray), or plain bricks and bomb cells (shown
    /// tiles named exactly "nomoveB_brick") let the flame through.
    static bool stops_at_every_shown_tile(const GameObject& tile);
    static bool through_plain_bricks(const GameObject& tile);

  private:
    static bool shown(const GameObject* t);
};

}  // namespace kb::bomber

#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace kb {
class GameObject;
}

namespace kb::bomber {

/// The bomber field: 11 rows by 17 columns of one-unit cells, cell (c, r) centred on (c, r, 0). Shared by
/// every bomber game (single player, battle, maze).
namespace grid {

inline constexpr int rows = 10;  ///< last row index
inline constexpr int cols = 16;  ///< last column index
inline constexpr int stride = cols + 1;
inline constexpr int cell_count = (rows + 1) * stride;
/// Index of the last row's first cell; searches stopping below it leave out the top border row.
inline constexpr int last_row_start = rows * stride;

/// Index of column `c`, row `r` (no range check).
constexpr int index(int c, int r) {
    return r * stride + c;
}
/// True when the column and row lie on the field.
constexpr bool on_field(int c, int r) {
    return c >= 0 && c <= cols && r >= 0 && r <= rows;
}
/// True when the point (x, y) lies on the field, its edges included.
constexpr bool on_field(float x, float y) {
    return x >= 0.0f && x <= static_cast<float>(cols) && y >= 0.0f && y <= static_cast<float>(rows);
}
/// The centre of cell `i`: (i mod 17, i div 17, 0).
inline Vec3 getPos(int i) {
    return {static_cast<float>(i % stride), static_cast<float>(i / stride), 0.0f};
}

/// The cells reached, four neighbours at a time, from the cells `seed` marks, over cells that
/// `passes(c, r)` lets through (a seed that does not pass is not reached). Indexed by `index`.
template <class Seed, class Passes>
std::array<bool, cell_count> flood(Seed&& seed, Passes&& passes) {
    std::array<bool, cell_count> reached{};
    std::vector<std::pair<int, int>> todo;
    auto visit = [&](int c, int r) {
        if (!on_field(c, r) || reached[static_cast<std::size_t>(index(c, r))] || !passes(c, r))
            return;
        reached[static_cast<std::size_t>(index(c, r))] = true;
        todo.emplace_back(c, r);
    };
    seed(visit);
    while (!todo.empty()) {
        const auto [c, r] = todo.back();
        todo.pop_back();
        visit(c + 1, r);
        visit(c - 1, r);
        visit(c, r + 1);
        visit(c, r - 1);
    }
    return reached;
}

}  // namespace grid

/// The field's tiles in index order. The generator owns the list; readers share it, so one fetched before
/// the build sees the finished field. The tile objects live as long as the round's scene.
using TileBank = std::vector<GameObject*>;
using TileBankRef = std::shared_ptr<TileBank>;

/// The tile at column `c`, row `r`, or null off the field or before the build.
GameObject* tile_at(const TileBank& bank, int c, int r);
/// The tile with index `i`, or null when out of range.
GameObject* tile_at_index(const TileBank& bank, int i);

}  // namespace kb::bomber

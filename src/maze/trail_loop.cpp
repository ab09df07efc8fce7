/*
 * Marks the trail's cells in a per-cell table, floods inward from the field's border around them,
 * and lists what the flood missed as enclosed.
 */
#include "maze/trail_loop.h"

#include <array>

#include "bomber/grid.h"

namespace kb::maze {

namespace grid = bomber::grid;

LoopBlast loop_blast(const std::vector<Cell>& loop) {
    std::array<bool, grid::cell_count> marker{};
    for (const Cell& c : loop) {
        // Off-field cells are skipped so `index` stays a valid subscript; a cell laid twice sets
        // one flag.
        if (grid::on_field(c.first, c.second))
            marker[static_cast<std::size_t>(grid::index(c.first, c.second))] = true;
    }
    // Flood fill from every edge cell over cells without a marker.
    const std::array<bool, grid::cell_count> outside = grid::flood(
        [](auto&& visit) {
            // `cols` and `rows` are themselves the last column and row, hence `<=`.
            for (int c = 0; c <= grid::cols; ++c) {
                visit(c, 0);
                visit(c, grid::rows);
            }
            for (int r = 0; r <= grid::rows; ++r) {
                visit(0, r);
                visit(grid::cols, r);
            }
        },
        [&marker](int c, int r) { return !marker[static_cast<std::size_t>(grid::index(c, r))]; });
    LoopBlast blast;
    for (int c = 0; c <= grid::cols; ++c) {
        for (int r = 0; r <= grid::rows; ++r) {
            const auto i = static_cast<std::size_t>(grid::index(c, r));
            // Markers go first: the flood cannot pass them, so they would otherwise count as
            // enclosed. Eight markers ringing (3, 3) put only that cell in `inside`.
            if (marker[i])
                blast.markers.emplace_back(c, r);
            else if (!outside[i])
                blast.inside.emplace_back(c, r);
        }
    }
    return blast;
}

}  // namespace kb::maze

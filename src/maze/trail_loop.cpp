/*
 * Finds what a marker loop encloses by filling from the field's edge and keeping what the fill
 * could not reach. The markers go onto a grid first because the fill reads it; the last pass sorts
 * each cell into markers, inside or neither.
 */
#include "maze/trail_loop.h"

#include <array>

#include "bomber/grid.h"

namespace kb::maze {

namespace grid = bomber::grid;

LoopBlast loop_blast(const std::vector<Cell>& loop) {
    std::array<bool, grid::cell_count> marker{};
    for (const Cell& c : loop) {
        if (grid::on_field(c.first, c.second))
            marker[static_cast<std::size_t>(grid::index(c.first, c.second))] = true;
    }
    // Flood fill from every edge cell over cells without a marker.
    std::array<bool, grid::cell_count> outside{};
    std::vector<Cell> todo;
    auto reach = [&](int c, int r) {
        if (!grid::on_field(c, r))
            return;
        const auto i = static_cast<std::size_t>(grid::index(c, r));
        if (marker[i] || outside[i])
            return;
        outside[i] = true;
        todo.emplace_back(c, r);
    };
    for (int c = 0; c <= grid::cols; ++c) {
        reach(c, 0);
        reach(c, grid::rows);
    }
    for (int r = 0; r <= grid::rows; ++r) {
        reach(0, r);
        reach(grid::cols, r);
    }
    while (!todo.empty()) {
        // Copied, because pop_back destroys the element.
        const auto [c, r] = todo.back();
        todo.pop_back();
        // Only four-way steps are taken, so markers touching at their corners hold the fill back:
        // (3,2), (2,3), (4,3) and (3,4) enclose (3,3).
        reach(c + 1, r);
        reach(c - 1, r);
        reach(c, r + 1);
        reach(c, r - 1);
    }
    LoopBlast blast;
    for (int c = 0; c <= grid::cols; ++c) {
        for (int r = 0; r <= grid::rows; ++r) {
            const auto i = static_cast<std::size_t>(grid::index(c, r));
            if (marker[i])
                blast.markers.emplace_back(c, r);
            else if (!outside[i])
                blast.inside.emplace_back(c, r);
        }
    }
    return blast;
}

}  // namespace kb::maze

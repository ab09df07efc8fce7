#pragma once

#include <utility>
#include <vector>

namespace kb::maze {

/// A field cell: column, row.
using Cell = std::pair<int, int>;

/// The cells a closed trail loop explodes.
struct LoopBlast {
    std::vector<Cell> markers;  ///< the loop's marker cells, each once
    std::vector<Cell> inside;   ///< the cells the loop encloses
};

/// The blast of the loop laid by `loop` (the markers from the loop's first to its last, in laying
/// order). A cell is enclosed when it holds no marker and cannot be reached from the field's edge over
/// cells without markers, four neighbours at a time; so a loop of any shape explodes exactly the area it
/// surrounds, and a back-step that encloses nothing explodes only its markers. Both lists run column by
/// column, each from the lowest row up.
LoopBlast loop_blast(const std::vector<Cell>& loop);

}  // namespace kb::maze

#pragma once

#include <functional>

#include "platform/core/math.h"

namespace kb::battle {

/// Whether a figure walking on between reports may enter the cell at column `c`, row `r`.
using CellTest = std::function<bool(int c, int r)>;

/// Where a remote figure at `p` stops after walking on `distance` cells along (`xx`, `yy`) (each -1, 0 or
/// 1, one of them 0): from cell centre to cell centre, at the centre before a cell `may_enter` refuses (any
/// cell it would overlap there), so it never walks into one; a step may pass one centre and go on. Without
/// a direction it stays.
Vec3 walk_on(Vec3 p, int xx, int yy, float distance, const CellTest& may_enter);

}  // namespace kb::battle

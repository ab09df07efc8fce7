#pragma once

#include "bomber/direction.h"

/// What the maze screen's direction pad, bomb button and keys call: the operations of the mode's player
/// (the new-mode player in the new mode, else the classic player). Keys press the very same controls.
namespace kb::maze::controls {

void press(bomber::Dir d);
/// A direction control was let go: the pad's release test.
void release();
/// The bomb button: a bomb (classic) or a trail (new mode).
void bomb();

}  // namespace kb::maze::controls

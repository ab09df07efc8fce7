#pragma once

#include "platform/core/engine.h"

namespace kb::test {

/// Fills `engine` with a busy tank screen at `width` x `height` pixels: a 26 by 26 field of quarter
/// tiles (bricks, stones, river and snow in bands), grass over them, tanks turned every quarter way,
/// shells, power-ups and explosions, and the side panels' buttons and labels (about 700 pictures in all).
/// With `layers` above 1 the field's pictures are laid that many times, one over another (a heavier
/// screen of the same look). Registers the tank and session art. Returns the number of pictures.
int build_busy_tank_field(Engine& engine, int width, int height, int layers = 1);

}  // namespace kb::test

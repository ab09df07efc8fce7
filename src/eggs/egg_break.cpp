/*
 * Plays its sound from awake, so it needs no further call.
 */
#include "eggs/egg_break.h"

#include "platform/core/engine.h"

namespace kb::eggs {

void eggBreak::awake() {
    engine().audio().play(breakEgg);
}

}  // namespace kb::eggs

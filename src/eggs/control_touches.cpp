/*
 * Stamps the current frame number on a button press and compares it with the engine's count when
 * asked.
 */
#include "eggs/control_touches.h"

#include "platform/core/engine.h"

namespace kb::eggs {

void ControlTouches::note_press() {
    last_press_frame = engine().time().frame_count;
}

bool ControlTouches::pressed_this_frame(const Engine& engine) {
    ControlTouches* t = instances.get();
    // The engine is compared too, because equal frame numbers from two engines would mean nothing.
    return t != nullptr && &t->engine() == &engine && t->last_press_frame == engine.time().frame_count;
}

}  // namespace kb::eggs

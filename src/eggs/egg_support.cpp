/*
 * Tells aiming touches from touches that work a control. The pointer lookups find the touch that
 * went down or up in this frame, and over_control tests its pixel against the buttons and boards
 * on the canvas.
 */
#include "eggs/egg_support.h"

#include "eggs/control_touches.h"

#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"

namespace kb::eggs {

namespace {

/// The primary pointer when `flag` is set on it, else the first other pointer with it set, or null.
const PointerState* pointer_with(const Input& input, bool PointerState::*flag) {
    if (input.primary().*flag)
        return &input.primary();
    for (const auto& [id, state] : input.pointers()) {
        if (state.*flag)
            return &state;
    }
    return nullptr;
}

}  // namespace

const PointerState* released_pointer(const Input& input) {
    return pointer_with(input, &PointerState::released);
}

const PointerState* pressed_pointer(const Input& input) {
    return pointer_with(input, &PointerState::pressed);
}

bool over_control(const Engine& engine, Vec2 pixel) {
    if (ControlTouches::pressed_this_frame(engine))
        return true;
    for (GameObject* o : engine.canvas_order()) {
        // Objects hidden through a parent are skipped as well, so a closed board leaves its area
        // free for aiming.
        if (o->is_destroyed() || !o->active_in_hierarchy())
            continue;
        // A board blocks aiming by its tag alone; a button does so only while interactable.
        bool takes_touch = (o->button() != nullptr && o->button()->interactable) || o->tag() == kBoardTag;
        if (takes_touch && engine.screen_rect(*o).contains(pixel))
            return true;
    }
    return false;
}

}  // namespace kb::eggs

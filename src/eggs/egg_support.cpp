#include "eggs/egg_support.h"

#include "eggs/control_touches.h"

#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"

namespace kb::eggs {

session::DontDestroy_manager* session_object() {
    return session::DontDestroy_manager::instances.get();
}

const PointerState* released_pointer(const Input& input) {
    if (input.primary().released)
        return &input.primary();
    for (const auto& [id, state] : input.pointers()) {
        if (state.released)
            return &state;
    }
    return nullptr;
}

const PointerState* pressed_pointer(const Input& input) {
    if (input.primary().pressed)
        return &input.primary();
    for (const auto& [id, state] : input.pointers()) {
        if (state.pressed)
            return &state;
    }
    return nullptr;
}

bool over_control(const Engine& engine, Vec2 pixel) {
    if (ControlTouches::pressed_this_frame(engine))
        return true;
    for (GameObject* o : engine.canvas_order()) {
        if (o->is_destroyed() || !o->active_in_hierarchy())
            continue;
        bool takes_touch = (o->button() != nullptr && o->button()->interactable) || o->tag() == kBoardTag;
        if (takes_touch && engine.screen_rect(*o).contains(pixel))
            return true;
    }
    return false;
}

void set_shown(GameObject* object, bool shown) {
    if (object)
        object->set_active(shown);
}

}  // namespace kb::eggs

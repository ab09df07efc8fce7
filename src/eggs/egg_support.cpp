#include "eggs/egg_support.h"

#include "eggs/control_touches.h"

#include "platform/core/engine.h"
#include "platform/services/preferences.h"
#include "platform/services/services.h"
#include "session/dont_destroy_manager.h"

namespace kb::eggs {

session::DontDestroy_manager* session_object() {
    return session::DontDestroy_manager::instances.get();
}

namespace {
Preferences* prefs_of(Engine& engine) {
    Services* s = engine.services();
    return s ? s->prefs : nullptr;
}
}  // namespace

int pref_int(Engine& engine, std::string_view key, int fallback) {
    Preferences* p = prefs_of(engine);
    return p ? p->get_int(key, fallback) : fallback;
}

std::string pref_text(Engine& engine, std::string_view key, std::string fallback) {
    Preferences* p = prefs_of(engine);
    return p ? p->get_text(key, std::move(fallback)) : fallback;
}

void set_pref_int(Engine& engine, std::string_view key, int value) {
    if (Preferences* p = prefs_of(engine))
        p->set_int(key, value);
}

void set_pref_text(Engine& engine, std::string_view key, std::string_view value) {
    if (Preferences* p = prefs_of(engine))
        p->set_text(key, value);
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

/*
 * Gives callers null-tolerant access to the session object and the stored preferences. The typed
 * readers and writers each look the store up anew through `preferences_of`, so no pointer is kept
 * here between calls.
 */
#include "session/session_access.h"

#include <utility>

#include "platform/core/engine.h"
#include "platform/services/preferences.h"
#include "platform/services/preferences_of.h"
#include "platform/services/services.h"
#include "session/dont_destroy_manager.h"

namespace kb::session {

// The object comes from the class-wide `instances`, while the engine only supplies the log.
// Callers must check the result for null.
DontDestroy_manager* session_of(Engine& engine, std::string_view who) {
    DontDestroy_manager* s = DontDestroy_manager::instances.get();
    if (!s)
        engine.log().write_once(std::string(who) + ": no session object (DontDestroy_manager)");
    return s;
}

Preferences* prefs_of(Engine& engine) {
    Services* s = engine.services();
    return s ? s->prefs : nullptr;
}

int pref_int(Engine& engine, std::string_view key, int fallback) {
    Preferences* p = preferences_of(engine);
    return p ? p->get_int(key, fallback) : fallback;
}

float pref_real(Engine& engine, std::string_view key, float fallback) {
    Preferences* p = preferences_of(engine);
    return p ? p->get_real(key, fallback) : fallback;
}

std::string pref_text(Engine& engine, std::string_view key, std::string fallback) {
    Preferences* p = preferences_of(engine);
    // Only one branch runs, so the fallback is still intact when there is no store to move it
    // into.
    return p ? p->get_text(key, std::move(fallback)) : fallback;
}

void set_pref_int(Engine& engine, std::string_view key, int value) {
    if (Preferences* p = preferences_of(engine))
        p->set_int(key, value);
}

void set_pref_real(Engine& engine, std::string_view key, float value) {
    if (Preferences* p = preferences_of(engine))
        p->set_real(key, value);
}

void set_pref_text(Engine& engine, std::string_view key, std::string_view value) {
    if (Preferences* p = preferences_of(engine))
        p->set_text(key, value);
}

bool flip_pref_switch(Engine& engine, std::string_view key) {
    // A missing key reads as 0 and so turns on, as does a stray value such as 5; only 1 turns off.
    // The result is computed rather than read back, so without a store it is true on each call.
    const bool on = pref_int(engine, key) != 1;
    set_pref_int(engine, key, on ? 1 : 0);
    return on;
}

}  // namespace kb::session

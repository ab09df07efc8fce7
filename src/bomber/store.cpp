/*
 * Gives the bomber code preference reads and writes that still work on an engine without a store.
 * Every accessor asks prefs() first, which looks the store up again on each call, so no pointer is
 * kept between calls.
 */
#include "bomber/store.h"

#include "platform/core/engine.h"
#include "platform/services/preferences.h"
#include "session/dont_destroy_manager.h"
#include "session/preference_access.h"

namespace kb::bomber {

Store::Store(Engine& engine) : engine_(engine) {}

Preferences* Store::prefs() {
    Preferences* p = session::prefs_of(engine_);
    if (p == nullptr) {
        // The flag is shared by all Store objects in the process, so the line is logged once in
        // total, however many calls find no store.
        static bool told = false;
        if (!told) {
            told = true;
            engine_.log().write("bomber: no preference store; stored values read as defaults");
        }
        return nullptr;
    }
    return p;
}

int Store::get_int(std::string_view key) {
    Preferences* p = prefs();
    // Without a store this gives 0, so a caller cannot tell a missing store from a stored 0.
    return p ? p->get_int(key) : 0;
}

float Store::get_real(std::string_view key) {
    Preferences* p = prefs();
    return p ? p->get_real(key) : 0.0f;
}

void Store::set_int(std::string_view key, int value) {
    if (Preferences* p = prefs())
        p->set_int(key, value);
}

void Store::set_real(std::string_view key, float value) {
    if (Preferences* p = prefs())
        p->set_real(key, value);
}

void Store::set_text(std::string_view key, std::string_view value) {
    if (Preferences* p = prefs())
        p->set_text(key, value);
}

session::DontDestroy_manager* session_object(Engine& engine, std::string_view who) {
    return session::session_or_log(engine, who);
}

}  // namespace kb::bomber

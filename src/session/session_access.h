#pragma once

#include <string>
#include <string_view>

namespace kb {
class Engine;
class Preferences;
}  // namespace kb

namespace kb::session {

class DontDestroy_manager;

/// The one way game code reaches the session object and the stored values.

/// The behaviour class of the session object (what a headless `state` prints by default).
inline constexpr const char* kSessionClass = "DontDestroy_manager";

/// The session object, or null when the first scene has not made it yet (a screen opened on its own, a
/// test); then one log line per engine and caller, "<who>: no session object (DontDestroy_manager)".
DontDestroy_manager* session_of(Engine& engine, std::string_view who);

/// The preference store of the engine's services, or null when the engine has none (a test engine).
Preferences* prefs_of(Engine& engine);

/// Stored values through the engine's services, by the keys of "session/stored_keys.h"; without a store
/// reads give the fallback and writes are dropped (one log line per engine says so).
int pref_int(Engine& engine, std::string_view key, int fallback = 0);
float pref_real(Engine& engine, std::string_view key, float fallback = 0.0f);
std::string pref_text(Engine& engine, std::string_view key, std::string fallback = {});
void set_pref_int(Engine& engine, std::string_view key, int value);
void set_pref_real(Engine& engine, std::string_view key, float value);
void set_pref_text(Engine& engine, std::string_view key, std::string_view value);

/// Flips a stored 0/1 switch (1 becomes 0, anything else 1) and returns true when it is now 1. The sound
/// buttons store their state this way.
bool flip_pref_switch(Engine& engine, std::string_view key);

}  // namespace kb::session

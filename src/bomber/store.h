#pragma once

#include <string>
#include <string_view>

namespace kb {
class Engine;
class Preferences;
}  // namespace kb

namespace kb::session {
class DontDestroy_manager;
}

namespace kb::bomber {

/// The preference store as the bomber classes use it. Without a store (an engine with no services) reads
/// give the defaults and writes are dropped, with one log line.
class Store {
  public:
    explicit Store(Engine& engine);

    int get_int(std::string_view key);
    float get_real(std::string_view key);
    void set_int(std::string_view key, int value);
    void set_real(std::string_view key, float value);
    void set_text(std::string_view key, std::string_view value);

  private:
    Preferences* prefs();
    Engine& engine_;
};

/// The session object, or null (with one log line per engine naming the caller) when none has been created.
session::DontDestroy_manager* session_object(Engine& engine, std::string_view who);

}  // namespace kb::bomber

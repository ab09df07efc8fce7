#pragma once

namespace kb {
class Engine;
}

namespace kb::app {

/// Registers every subsystem's screens and templates, the games first and the session (which fills in
/// the scene names and placeholders) last.
void register_all(Engine& engine);

}  // namespace kb::app

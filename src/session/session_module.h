#pragma once

namespace kb {
class Engine;
}

namespace kb::session {

/// Registers this subsystem's screens and templates with the engine; called once per engine.
void register_module(Engine& engine);

}  // namespace kb::session

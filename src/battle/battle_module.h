#pragma once

namespace kb {
class Engine;
}

namespace kb::battle {

/// Registers the battle's screens and templates with the engine; called once per engine.
void register_module(Engine& engine);

}  // namespace kb::battle

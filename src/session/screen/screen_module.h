#pragma once

namespace kb {
class Engine;
}

namespace kb::screen {

/// Registers the screen utilities' templates; called once per engine.
void register_module(Engine& engine);

}  // namespace kb::screen

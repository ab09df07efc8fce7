#pragma once

namespace kb {
class Engine;
}

namespace kb::app {

/// Registers every module of the program with `engine`: the screen utilities, the session's menus and
/// each game (its descriptor, screens, art and templates). Called once per engine.
void register_all(Engine& engine);

}  // namespace kb::app

#pragma once

namespace kb {
class Engine;
}

namespace kb::maze {

/// Registers the maze modes' descriptor: art, templates and the three screens (the classic mode, reached
/// through "Bando_Play" from the main menu or a maze mode, "Bando_Play_new" and "Bando_Play_conti"). Its
/// screens copy the bomber's templates, so the bomber's module is registered too, before or after this one.
void register_module(Engine& engine);

}  // namespace kb::maze

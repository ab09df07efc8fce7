#pragma once

namespace kb {
class Engine;
}

namespace kb::maze {

/// Registers the maze modes' art, templates and the three screens (the classic mode, reached through
/// "Bando_Play" from the main menu or a maze mode, "Bando_Play_new" and "Bando_Play_conti"). The bomber's
/// module must be registered first.
void register_module(Engine& engine);

}  // namespace kb::maze

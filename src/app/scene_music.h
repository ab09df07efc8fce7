#pragma once

namespace kb {
class Engine;
}

namespace kb::app {

/// Gives every registered screen its music loop (the menus share one, each game has its own) and every
/// button its click. Run after the screens are registered; a screen not registered is skipped.
void register_scene_music(Engine& engine);

}  // namespace kb::app

#pragma once

namespace kb {
class Engine;
}

namespace kb::eggs {

/// Collider sizes of the egg games, world units. An egg is drawn 2 units wide (eggs of one row stand 2
/// apart); its contact circle is a little smaller so that a shot slips past a neighbouring egg and
/// touches the one it is aimed at.
inline constexpr float kEggRadius = 0.8f;
inline constexpr float kEggDrawSize = 2.0f;

/// Registers the egg templates: "Prefabs/egg_tile", "Prefabs/egg_shooter", "Prefabs/egg_shooter_bando",
/// "Prefabs/egg_next", "Prefabs/egg_boom", "Prefabs/egg_fall".
void register_templates(Engine& engine);

}  // namespace kb::eggs

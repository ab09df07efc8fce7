#pragma once

namespace kb {
class Engine;
}

namespace kb::tank {

/// Builds the tank screen "Bando_Play" the way its scene file would: backgrounds, the tile groups, the map
/// builder, the player's tank at (9, 1), the canvas "Default_Group" with the direction pad and the fire
/// button, and the key bindings (arrows or WASD, Space or Z, Escape or P).
void build_bando_play(Engine& engine);

}  // namespace kb::tank

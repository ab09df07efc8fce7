#pragma once

namespace kb {
class Engine;
}

namespace kb::tank {

/// Registers the tank game's templates by resource path: the tiles ("Prefabs/brick", "Prefabs/brick_stone",
/// "Prefabs/brick_grass", "Prefabs/brick_snow", "Prefabs/brick_river", "Prefabs/brick_eagle"), the tanks,
/// shells, power-up and explosion ("Prefabs/enemy", "Prefabs/bullet", "Prefabs/bullet_enemy",
/// "Prefabs/award", "Prefabs/boom"), and the canvas pieces ("Prefabs/btn", "Prefabs/btn_bg",
/// "Prefabs/btn_no_bg", "Prefabs/btn_empty"; those only when no other screen has registered them).
void register_templates(Engine& engine);

}  // namespace kb::tank

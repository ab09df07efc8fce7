/*
 * Adds the tank game to the engine: its art, its object templates, and the builder of its scene
 * under `kTank`.
 */
#include "tank/tank_module.h"

#include "platform/core/engine.h"
#include "session/scene_names.h"
#include "tank/bando_play_scene.h"
#include "tank/tank_art.h"
#include "tank/tank_templates.h"

namespace kb::tank {

void register_module(Engine& engine) {
    art::register_art();
    register_templates(engine);
    engine.scenes().add_part(session::screens::kTank, build_bando_play);
}

}  // namespace kb::tank

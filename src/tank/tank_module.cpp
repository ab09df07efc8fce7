#include "tank/tank_module.h"

#include "platform/core/engine.h"
#include "tank/bando_play_scene.h"
#include "tank/tank_art.h"
#include "tank/tank_templates.h"

namespace kb::tank {

void register_module(Engine& engine) {
    art::register_art();
    register_templates(engine);
    engine.scenes().add_part("Bando_Play", build_bando_play);
}

}  // namespace kb::tank

/*
 * Wires the egg games into the engine: registers their art and object templates, then attaches
 * builder functions to the endless, map and level select scenes.
 */
#include "eggs/eggs_module.h"

#include "eggs/egg_art.h"
#include "eggs/egg_scenes.h"
#include "eggs/egg_templates.h"
#include "platform/core/engine.h"
#include "session/scene_names.h"

namespace kb::eggs {

void register_module(Engine& engine) {
    art::register_art();
    register_templates(engine);
    engine.scenes().add_part(session::screens::kEggEndless, build_game_play);
    engine.scenes().add_part(session::screens::kEggMap, build_bando_play);
    engine.scenes().add_part(session::screens::kLevelSelect, build_bando_menu_part);
}

}  // namespace kb::eggs

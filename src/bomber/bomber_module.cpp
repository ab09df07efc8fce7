/*
 * Plugs the bomber game into the engine by registering its art and templates, then its scene
 * builder under the bomber screen.
 */
#include "bomber/bomber_module.h"

#include "bomber/bomber_art.h"
#include "bomber/bomber_scene.h"
#include "bomber/bomber_templates.h"
#include "platform/core/engine.h"
#include "session/scene_names.h"

namespace kb::bomber {

void register_module(Engine& engine) {
    art::register_art();
    register_templates(engine);
    engine.scenes().add_part(session::screens::kBomber, build_bomber_scene);
}

}  // namespace kb::bomber

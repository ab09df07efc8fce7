#include "app/register_all.h"

#include "battle/battle_module.h"
#include "bomber/bomber_module.h"
#include "eggs/eggs_module.h"
#include "maze/maze_module.h"
#include "platform/core/engine.h"
#include "session/screen/screen_module.h"
#include "session/session_module.h"
#include "tank/tank_module.h"

namespace kb::app {

void register_all(Engine& engine) {
    // The modules of the program, in any order: each game registers its descriptor.
    using Module = void (*)(Engine&);
    const Module modules[] = {screen::register_module, session::register_module, tank::register_module,
                              bomber::register_module, battle::register_module,  eggs::register_module,
                              maze::register_module};
    for (Module m : modules)
        m(engine);
}

}  // namespace kb::app

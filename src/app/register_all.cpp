#include "app/register_all.h"

#include "app/scene_music.h"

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
    screen::register_module(engine);
    tank::register_module(engine);
    bomber::register_module(engine);
    battle::register_module(engine);
    eggs::register_module(engine);
    // Before the session module, whose placeholders fill the screens no module has built.
    maze::register_module(engine);
    session::register_module(engine);
    register_scene_music(engine);
}

}  // namespace kb::app

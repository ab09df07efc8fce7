#include "maze/maze_progress.h"

#include "bomber/store.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"

namespace kb::maze {

void pass_level_once(Engine& engine) {
    session::DontDestroy_manager* session = bomber::session_object(engine, "maze player");
    if (session == nullptr)
        return;
    session->level += 1;
    bomber::Store store(engine);
    if (store.get_int("max_level") < session->level)
        store.set_int("max_level", session->level);
}

}  // namespace kb::maze

/*
 * Passing level 4 makes the session's level 5; without a session nothing changes.
 */
#include "maze/maze_progress.h"

#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"
#include "session/stored_keys.h"

namespace kb::maze {

void pass_level_once(Engine& engine) {
    session::DontDestroy_manager* session = session::session_of(engine, "maze player");
    if (session == nullptr)
        return;
    session->level += 1;
    // Compared after the increment, so replaying a low level leaves a higher record alone.
    if (session::pref_int(engine, session::keys::kMaxLevel) < session->level)
        session::set_pref_int(engine, session::keys::kMaxLevel, session->level);
}

}  // namespace kb::maze

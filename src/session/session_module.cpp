#include "session/session_module.h"

#include "platform/core/engine.h"

namespace kb::session {

void register_module(Engine& engine) { (void)engine; }

}  // namespace kb::session

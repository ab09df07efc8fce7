#include "session/screen/screen_module.h"

#include "platform/core/engine.h"

namespace kb::screen {

void register_module(Engine& engine) { (void)engine; }

}  // namespace kb::screen

#include "bomber/bomber_module.h"

#include "platform/core/engine.h"

namespace kb::bomber {

void register_module(Engine& engine) { (void)engine; }

}  // namespace kb::bomber

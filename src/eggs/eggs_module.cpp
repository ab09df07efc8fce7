#include "eggs/eggs_module.h"

#include "platform/core/engine.h"

namespace kb::eggs {

void register_module(Engine& engine) { (void)engine; }

}  // namespace kb::eggs

#include "tank/tank_module.h"

#include "platform/core/engine.h"

namespace kb::tank {

void register_module(Engine& engine) { (void)engine; }

}  // namespace kb::tank

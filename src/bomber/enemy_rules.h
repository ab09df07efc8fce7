#pragma once

#include <string>

#include "platform/core/math.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::bomber {

/// The life and death of a bomber enemy, shared by the enemy classes of the bomber games; each counts
/// against the running round's figure and manager.
namespace enemy_rules {

/// True when `p` lies on the stone ring or outside it (the inner field spans 0.5 to 16.5 by 0.5 to 10.5).
bool off_inner_field(Vec3 p);
/// One enemy fewer on the round's figure (a death or an enemy that left the field).
void lose_one();
/// A flame touched the enemy `self`: the camera shakes, the enemy is counted once (`die_status`), the
/// session's score grows by 100 and the manager shows it, the death effect `die_ani` plays for 0.75 s
/// and the enemy is removed at the end of the frame.
void flame_death(Engine& engine, GameObject& self, bool& die_status, const std::string& die_ani);

}  // namespace enemy_rules

}  // namespace kb::bomber

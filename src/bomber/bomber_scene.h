#pragma once

namespace kb {
class Engine;
}

namespace kb::bomber {

/// The screen "bomber_Bando_Play": builds the round's scene objects the way a scene file would (camera,
/// canvas "Default_Parent", "group_brick", the round manager, the field generator, the bomber, the
/// direction pad "joystick" and the bomb button "putBomb") and binds the keys.
void build_bomber_scene(Engine& engine);

}  // namespace kb::bomber

#pragma once

#include <string_view>

#include "platform/core/math.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::tank {

/// Moves a shell one frame: from its position P towards P + `direction` with its depth going towards 1,
/// by at most `speed` x frame time. Returns true when P lay outside the field (the shell must go).
bool fly_shell(GameObject& shell, Vec2 direction, float speed, float dt);

/// Points a new shell along a facing ("U", "D", "L"; anything else is "R"): turns it to that facing (an
/// upward shell keeps its rotation) and returns its flight direction.
Vec2 aim_shell(GameObject& shell, std::string_view facing);

/// A shell reached the eagle: the clock stops, the round is lost (the player's reward or game-over path)
/// and the eagle shows its destroyed picture.
void eagle_hit(Engine& engine, GameObject& eagle);

/// Gives a castle quarter its next state under a hit: "brick-castle" becomes "brick-castle-1", and
/// "brick-castle-1" becomes "disable-brick-castle" and is hidden. False for any other name.
bool hit_castle_brick(GameObject& brick);

}  // namespace kb::tank

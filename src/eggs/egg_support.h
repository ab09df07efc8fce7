#pragma once

#include <string>
#include <string_view>

#include "kit/widgets.h"
#include "platform/core/math.h"
#include "session/session_access.h"

namespace kb {
class Engine;
class GameObject;
struct PointerState;
class Input;
namespace session {
class DontDestroy_manager;
}
}  // namespace kb

namespace kb::eggs {

/// The pointer released during this frame (the primary pointer first, then any other), or null.
const PointerState* released_pointer(const Input& input);
/// The pointer that went down during this frame (the primary pointer first), or null.
const PointerState* pressed_pointer(const Input& input);
/// True when `pixel` lies on a shown, interactable button or a shown board, or a pointer went down on a
/// button this frame: such a touch works the control and is not an aim.
bool over_control(const Engine& engine, Vec2 pixel);

/// Tag of boards that take touches (so a touch on them never aims).
inline constexpr const char* kBoardTag = "ui_board";

/// Shows or hides an object that may be missing; sets the text of an object's label (or its first child's).
using kit::set_text;
using kit::show;

}  // namespace kb::eggs

#pragma once

#include <string>
#include <string_view>

#include "platform/core/math.h"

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

/// The session object, or null (a screen opened without the home screen, or a test without it).
session::DontDestroy_manager* session_object();

/// Preference reads and writes; without a preference store reads give the fallback and writes are dropped.
int pref_int(Engine& engine, std::string_view key, int fallback = 0);
std::string pref_text(Engine& engine, std::string_view key, std::string fallback = {});
void set_pref_int(Engine& engine, std::string_view key, int value);
void set_pref_text(Engine& engine, std::string_view key, std::string_view value);

/// The pointer released during this frame (the primary pointer first, then any other), or null.
const PointerState* released_pointer(const Input& input);
/// The pointer that went down during this frame (the primary pointer first), or null.
const PointerState* pressed_pointer(const Input& input);
/// True when `pixel` lies on a shown, interactable button or a shown board, or a pointer went down on a
/// button this frame: such a touch works the control and is not an aim.
bool over_control(const Engine& engine, Vec2 pixel);

/// Tag of boards that take touches (so a touch on them never aims).
inline constexpr const char* kBoardTag = "ui_board";

/// Shows or hides an object that may be missing.
void set_shown(GameObject* object, bool shown);

}  // namespace kb::eggs

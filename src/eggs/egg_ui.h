#pragma once

#include <functional>
#include <string>

#include "platform/core/math.h"
#include "session/session_art.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::eggs::ui {

/// Canvas pieces for the egg screens, laid out in pixels from an anchor of the parent rect.
/// Anchors: (0, 0) bottom left, (0.5, 0.5) centre, (1, 1) top right.

/// A full-screen canvas root.
GameObject& canvas(Engine& engine, const std::string& name);
/// A board (panel) that takes touches, hidden when `shown` is false.
GameObject& board(Engine& engine, const std::string& name, GameObject& parent, Vec2 size, bool shown);
/// A full-size dimming backdrop that takes touches.
GameObject& backdrop(Engine& engine, const std::string& name, GameObject& parent);
/// A text label.
GameObject& label(Engine& engine, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position,
                  Vec2 size, const std::string& text, int font_size);
/// A button with its own label text and a click handler.
GameObject& button(Engine& engine, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position,
                   Vec2 size, const std::string& text, std::function<void()> on_click);
/// A picture button showing `sheet`[index].
GameObject& icon_button(Engine& engine, const std::string& name, GameObject& parent, Vec2 anchor,
                        Vec2 position, Vec2 size, const std::string& sheet, int index,
                        std::function<void()> on_click);

/// The shared sheet of buttons and boards (its pictures: `session::art::ui`).
inline constexpr const char* kUiSheet = "ui";

inline constexpr Vec2 kCentre{0.5f, 0.5f};
inline constexpr Vec2 kTopLeft{0.0f, 1.0f};
inline constexpr Vec2 kTopRight{1.0f, 1.0f};

}  // namespace kb::eggs::ui

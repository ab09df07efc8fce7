#pragma once

#include <functional>
#include <set>
#include <string>

#include "platform/core/math.h"

namespace kb {

/// Canvas layout: a rectangle in screen pixels. The origin is the centre of the parent rect (the screen
/// for a root), x to the right, y upward. The object's local scale scales the rect and its children.
struct UiRect {
    /// Point of the parent rect the element hangs from: (0, 0) bottom left, (0.5, 0.5) centre, (1, 1) top
    /// right.
    Vec2 anchor{0.5f, 0.5f};
    /// Offset in pixels of the element's centre from its anchor point.
    Vec2 anchored_position;
    /// Width and height in pixels.
    Vec2 size{100.0f, 100.0f};
    /// When true the rect takes its parent's size plus `size` (a full-size backdrop has size 0, 0).
    bool stretch = false;
    /// Order among siblings: a higher layer draws above (and takes the pointer before) a lower one, and
    /// within a layer the children order holds; a UI root draws above the world. Boards use a layer above
    /// the screen's own controls, so nothing of the screen draws over an open board.
    int layer = 0;
};

enum class HAlign { left, center, right };
enum class VAlign { top, middle, bottom };

/// A text label drawn in its UI rect (or at its world position for a world object).
struct TextLabel {
    std::string text;
    int font_size = 24;  ///< pixels
    HAlign halign = HAlign::center;
    VAlign valign = VAlign::middle;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool enabled = true;
};

/// A button: press when a pointer goes down on it, release when that pointer goes up, click when it goes
/// up still over the button. Hidden or non-interactable buttons take no input.
struct Button {
    std::function<void()> on_press;
    std::function<void()> on_release;
    std::function<void()> on_click;
    bool interactable = true;
    /// Pointers (ids) currently holding this button down.
    std::set<int> held_by;
};

}  // namespace kb

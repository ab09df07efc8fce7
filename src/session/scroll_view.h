#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/life_token.h"
#include "platform/core/math.h"

namespace kb {
class GameObject;
}

namespace kb::session {

/// Vertical scrolling of a canvas panel inside a view: drag with a pointer, the mouse wheel, or the Up,
/// Down, Page Up and Page Down keys. Sits on the view object; `viewport` is a child of the view that
/// moves by the scroll offset, `content` the panel under it. The panel starts with its top at the view's
/// top and cannot be pulled past its ends. Children of the panel that do not lie wholly inside the view
/// are hidden (they are neither drawn nor pressed), which clips the panel to the view.
class ScrollView : public Behaviour {
  public:
    std::string_view class_name() const override { return "ScrollView"; }
    /// Follows the pointer, the wheel and the keys; clamps the offset and clips the panel's children.
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// The visible window of the list.
    Ref<GameObject> viewport;
    /// The panel that scrolls inside it.
    Ref<GameObject> content;
    /// Pixels moved per wheel step or key press.
    float wheel_step = 60.0f;
    /// A press that moves further than this many pixels is a drag, and releases no click.
    float drag_threshold = 12.0f;

    /// Scroll offset in pixels (0: the panel where the layout put it; larger moves it up).
    float offset() const { return offset_; }
    /// Sets the offset (clamped on the next update).
    void set_offset(float offset) { offset_ = offset; }
    /// True while the current press has moved far enough to count as a drag; a click ending it is ignored.
    bool dragging() const { return dragged_; }
    /// The offset range that keeps the panel's ends in the view: [lowest, highest].
    Vec2 offset_range() const;
    /// Applies the offset and clips the panel's children now (the update does it every frame).
    void apply();

  private:
    float offset_ = 0.0f;
    bool aligned_ = false;
    bool pressing_ = false;
    bool dragged_ = false;
    float moved_ = 0.0f;
    Vec2 last_;
};

}  // namespace kb::session

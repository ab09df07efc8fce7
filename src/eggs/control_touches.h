#pragma once

#include <cstdint>

#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::eggs {

/// Remembers the frame in which a pointer last went down on a button of the egg screens. A tap goes down
/// and up within one frame, and its click may hide the board it was on before the shooter looks, so the
/// shooter asks here whether this frame's touch belonged to a control.
class ControlTouches : public Behaviour {
  public:
    /// The canvas of the current egg screen.
    static inline Instances<ControlTouches> instances;

    /// The frame in which a pointer last went down on a button; -1 for never.
    std::int64_t last_press_frame = -1;

    std::string_view class_name() const override { return "ControlTouches"; }
    void awake() override { instances.make(this); }

    /// Called by a button when a pointer goes down on it.
    void note_press();
    /// True when a pointer went down on a button during the current frame.
    static bool pressed_this_frame(const Engine& engine);
};

}  // namespace kb::eggs

#pragma once

#include "platform/core/behaviour.h"

namespace kb::eggs {

/// The red aiming line from the launcher to the finger while a touch is held.
class Draw_line : public Behaviour {
  public:
    /// A touch is down and aiming.
    bool aiming = false;

    std::string_view class_name() const override { return "Draw_line"; }
    void awake() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;
};

}  // namespace kb::eggs

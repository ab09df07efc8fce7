#pragma once

#include "platform/core/behaviour.h"

namespace kb::eggs {

/// Removes a dropped egg once it has fallen below y = -2; its body's gravity does the falling.
class ball_fall_destroy : public Behaviour {
  public:
    std::string_view class_name() const override { return "ball_fall_destroy"; }
    void update() override;
};

}  // namespace kb::eggs

#pragma once

#include <string>

#include "platform/core/behaviour.h"

namespace kb::eggs {

/// Plays the breaking sound once when its object (the pop effect) is created.
class eggBreak : public Behaviour {
  public:
    /// The pop sound.
    std::string breakEgg = "Sounds/pop";

    std::string_view class_name() const override { return "eggBreak"; }
    void awake() override;
};

}  // namespace kb::eggs

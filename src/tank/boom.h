#pragma once

#include <string>

#include "platform/core/behaviour.h"

namespace kb::tank {

/// An explosion: the template's picture for 0.15 s, then sprites 21 to 24 of "tank_sprite_1", then gone
/// (0.75 s in all). Named "boom_sound" it is 0.8 of the size and plays "Sounds/boom" once.
class boom : public Behaviour {
  public:
    std::string_view class_name() const override { return "boom"; }
    void start() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// The tank sheet the explosion frames come from ("tank_sprite_1").
    std::string all_Sprite;
    /// Seconds the current frame has shown.
    float tt = 0.0f;
    /// The frame shown (pictures 20 to 24).
    int k = 20;
};

}  // namespace kb::tank

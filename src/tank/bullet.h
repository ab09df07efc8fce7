#pragma once

#include "platform/core/behaviour.h"

namespace kb::tank {

/// The player's shell: flies the way the tank faced when it started, breaks bricks, stops at stone (breaks
/// it with the gun), damages the castle, loses the round at the eagle, destroys enemy shells and flies on.
class bullet : public Behaviour {
  public:
    std::string_view class_name() const override { return "bullet"; }
    /// Speed and direction; counts itself in the player's `total_bullet`.
    void start() override;
    /// Moves and leaves the field at its edge.
    void update() override;
    /// Acts on the touched object by its name.
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    /// World units per second.
    float speed = 0.0f;
    /// Direction of flight along x: 1, -1 or 0 (one of `x` and `y` is 0).
    float x = 0.0f;
    /// Direction of flight along y: 1, -1 or 0.
    float y = 0.0f;
    /// The shell is already on its way out (its first hit removes it).
    bool already_destroy = false;

  private:
    void remove();
};

}  // namespace kb::tank

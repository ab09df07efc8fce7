#pragma once

#include "platform/core/behaviour.h"

namespace kb::tank {

/// An enemy's shell: its creation name gives its direction ("0" up, "1" left, "2" down, else right) and a
/// longer name ("0_sung") makes it a gun shell. Bricks need two hits unless it is a gun shell.
class bullet_enemy : public Behaviour {
  public:
    std::string_view class_name() const override { return "bullet_enemy"; }
    /// Speed, direction and gun from the creation name; then named "bullet_enemy".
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
    /// Fired by an enemy with a gun: breaks bricks and stone in one hit.
    bool a_sung = false;

  private:
    void remove();
};

}  // namespace kb::tank

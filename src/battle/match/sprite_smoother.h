#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/math.h"

namespace kb {
class GameObject;
}

namespace kb::battle {

/// The drawn picture of a figure that follows the other device's reports. The figure's object (and its
/// collider) jumps to each reported position as the rules say; its picture, a child named "look", is held
/// back where it was drawn and glides to the object within a few frames, at most 0.9 cells a frame, so the
/// screen shows no jump (unless reports stopped so long that it is more than 6 cells behind).
class SpriteSmoother {
  public:
    /// Call after the object was moved from `from` to its new position by a report.
    void jumped(GameObject& self, Vec3 from);
    /// One frame: the held-back offset shrinks towards 0 (dt in scaled seconds).
    void step(GameObject& self, float dt);

    /// The picture's offset from its object, world units.
    Vec2 offset;
    /// The largest distance the drawn picture moved in one frame so far, world units.
    float largest_step = 0.0f;

    void write_state(nlohmann::json& out) const;

  private:
    void place(GameObject& self);
    Vec2 last_drawn_;
    bool drawn_ = false;
};

/// Selects `animation` on the figure's picture: the animator of its "look" child, else its own.
void play_animation(GameObject& figure, std::string_view animation);

}  // namespace kb::battle

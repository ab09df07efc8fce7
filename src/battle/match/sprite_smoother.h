#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "battle/match/walk_on.h"
#include "platform/core/math.h"

namespace kb {
class GameObject;
}

namespace kb::battle {

/// The drawn picture of a figure that follows the other device's reports. The figure's object (and its
/// collider) goes to each reported position as the rules say; its picture, a child named "look", is held
/// back where it was drawn and glides to where the figure should be by at most `kMaxGlide` cells a second
/// on top of the figure's walk, so the screen shows no jump (unless reports stopped so long that it is more
/// than `kSnap` cells off: then it jumps). A figure whose object stands still between reports is given the
/// reported walk (`walk_on`): its picture then walks on ahead of the object at the reported speed.
class SpriteSmoother {
  public:
    /// The glide's fastest correction, cells a second beyond the figure's walk: 0.05 cells a frame at 60
    /// frames a second, so that a walking figure's picture steps about a tenth of a cell at most.
    static constexpr float kMaxGlide = 3.0f;
    /// The glide takes this share of what is left each second (a time constant of 1/6 s)...
    static constexpr float kGlidePerSecond = 6.0f;
    /// ...but at least this many cells a second, so that it arrives.
    static constexpr float kMinGlide = 0.3f;
    /// Past this many cells off (the reports stopped for seconds) the picture jumps to its figure.
    static constexpr float kSnap = 6.0f;
    /// The farthest the picture walks on ahead of an object that stands still: reports later than that
    /// tell of a lost line, not of a walk.
    static constexpr float kMaxLead = 2.0f;

    /// Call after a report moved the object from `from` to its new position: the picture stays where it
    /// was drawn (what it had walked on ahead is now part of the glide) and stops walking on by itself.
    void jumped(GameObject& self, Vec3 from);
    /// From now on the picture walks on ahead of its object along (`xx`, `yy`) (each -1, 0 or 1) at
    /// `speed` cells a second, up to `kMaxLead` cells, stopping at the centre before a cell `may_enter`
    /// refuses. For an object that stays at each report; (0, 0) stands.
    void walk(int xx, int yy, float speed, CellTest may_enter);
    /// One frame, after the object's own move: the picture walks on and glides (dt in scaled seconds).
    void step(GameObject& self, float dt);

    /// Where the picture is drawn, world units.
    Vec2 drawn(const GameObject& self) const;

    /// The glide still to make: the picture's place less where the figure should be, world units.
    Vec2 offset;
    /// How far the picture has walked on ahead of its object since the last report, world units.
    Vec2 lead;
    /// The largest distance the drawn picture moved in one frame so far, world units.
    float largest_step = 0.0f;

    void write_state(nlohmann::json& out) const;

  private:
    void place(GameObject& self);
    int xx_ = 0, yy_ = 0;
    float speed_ = 0.0f;
    CellTest may_enter_;
    Vec2 last_drawn_;
    bool drawn_ = false;
};

/// Selects `animation` on the figure's picture: the animator of its "look" child, else its own.
void play_animation(GameObject& figure, std::string_view animation);

}  // namespace kb::battle

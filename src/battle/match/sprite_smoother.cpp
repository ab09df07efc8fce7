#include "battle/match/sprite_smoother.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/state_fields.h"

namespace kb::battle {

namespace {

// The offset shrinks by this share per second (a time constant of 1/12 s), but by at most `kMaxStep` cells
// a frame, so that the correction after a late report shows as a quick glide, never a jump; beyond `kSnap`
// cells (the reports stopped for seconds) the picture goes straight to its object.
constexpr float kCatchUpPerSecond = 12.0f;
constexpr float kMaxStep = 0.9f;
constexpr float kSnap = 6.0f;

float length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

}  // namespace

void SpriteSmoother::jumped(GameObject& self, Vec3 from) {
    const Vec3 to = self.position();
    offset.x += from.x - to.x;
    offset.y += from.y - to.y;
    if (length(offset) > kSnap)
        offset = {};
    place(self);
}

void SpriteSmoother::step(GameObject& self, float dt) {
    const float before = length(offset);
    const float after = std::max(before * (1.0f - kCatchUpPerSecond * dt), before - kMaxStep);
    if (before > 0.0f) {
        const float keep = std::max(0.0f, after) / before;
        offset.x *= keep;
        offset.y *= keep;
    }
    if (length(offset) < 0.001f)
        offset = {};
    place(self);
    const Vec3 p = self.position();
    const Vec2 drawn{p.x + offset.x, p.y + offset.y};
    if (drawn_)
        largest_step = std::max(largest_step, length({drawn.x - last_drawn_.x, drawn.y - last_drawn_.y}));
    last_drawn_ = drawn;
    drawn_ = true;
}

void SpriteSmoother::place(GameObject& self) {
    GameObject* look = self.find_child("look");
    if (look == nullptr)
        return;
    const Vec3 scale = self.world_scale();
    look->local_position = {scale.x != 0.0f ? offset.x / scale.x : 0.0f,
                            scale.y != 0.0f ? offset.y / scale.y : 0.0f, look->local_position.z};
}

void play_animation(GameObject& figure, std::string_view animation) {
    GameObject* look = figure.find_child("look");
    Animator* a = look && look->animator() ? look->animator() : figure.animator();
    if (a)
        a->play(std::string(animation));
}

void SpriteSmoother::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, offset, largest_step);
}

}  // namespace kb::battle

/*
 * Hides the jumps of a reported figure by drawing its picture at the object's position plus lead
 * plus offset. jumped() moves the difference into offset, walk() only stores a direction, and
 * step() lengthens lead and shrinks offset each frame. place() then writes the sum to the "look"
 * child.
 */
#include "battle/match/sprite_smoother.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/state_fields.h"

namespace kb::battle {

namespace {

Vec2 flat(Vec3 p) {
    return {p.x, p.y};
}

}  // namespace

void SpriteSmoother::jumped(GameObject& self, Vec3 from) {
    const Vec3 to = self.position();
    // Keeps the drawn place unchanged: from x = 3 to 4 with a lead of 0.6 and no offset gives 3 -
    // 4 + 0.6 = -0.4, drawn at 3.6 before and after.
    offset += flat(from) - flat(to) + lead;
    lead = {};
    xx_ = yy_ = 0;
    if (offset.length() > kSnap)
        offset = {};
    place(self);
}

void SpriteSmoother::walk(int xx, int yy, float speed, CellTest may_enter) {
    xx_ = xx;
    yy_ = yy;
    speed_ = std::max(0.0f, speed);
    may_enter_ = std::move(may_enter);
}

void SpriteSmoother::step(GameObject& self, float dt) {
    const Vec3 p = self.position();
    if ((xx_ != 0 || yy_ != 0) && lead.length() < kMaxLead) {
        const float distance = std::min(speed_ * dt, kMaxLead - lead.length());
        const Vec3 ahead{p.x + lead.x, p.y + lead.y, p.z};
        const CellTest anywhere = [](int, int) { return true; };
        lead = flat(walk_on(ahead, xx_, yy_, distance, may_enter_ ? may_enter_ : anywhere)) - flat(p);
    }
    const float left = offset.length();
    if (left > 0.0f) {
        // With 0.3 left the speed is 1.8; with 1 left, 6 is cut to 3.
        const float glide = std::clamp(kGlidePerSecond * left, kMinGlide, kMaxGlide) * dt;
        offset = offset * (std::max(0.0f, left - glide) / left);
    }
    place(self);
    const Vec2 now = drawn(self);
    if (drawn_)
        largest_step = std::max(largest_step, (now - last_drawn_).length());
    last_drawn_ = now;
    drawn_ = true;
}

Vec2 SpriteSmoother::drawn(const GameObject& self) const {
    return flat(self.position()) + lead + offset;
}

void SpriteSmoother::place(GameObject& self) {
    GameObject* look = self.find_child("look");
    if (look == nullptr)
        return;
    const Vec3 scale = self.world_scale();
    const Vec2 shift = lead + offset;
    // The child's position is local, so the world shift is divided by the scale; a zero scale
    // gives no shift.
    look->local_position = {scale.x != 0.0f ? shift.x / scale.x : 0.0f,
                            scale.y != 0.0f ? shift.y / scale.y : 0.0f, look->local_position.z};
}

void play_animation(GameObject& figure, std::string_view animation) {
    GameObject* look = figure.find_child("look");
    Animator* a = look && look->animator() ? look->animator() : figure.animator();
    if (a)
        a->play(std::string(animation));
}

void SpriteSmoother::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, offset, lead, largest_step);
}

}  // namespace kb::battle

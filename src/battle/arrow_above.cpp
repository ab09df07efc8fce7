/*
 * Moves and scales the two player pointers. Each behaviour looks up its figure's position every
 * frame and passes it to its own `PointerPulse`, which does the timing and removes the object at
 * the end.
 */
#include "battle/arrow_above.h"

#include <nlohmann/json.hpp>

#include "battle/match/mirror_round/player_2_event.h"
#include "battle/match/real_round/player_1_action.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"

namespace kb::battle {

void PointerPulse::step(GameObject& self, float dt, Vec3 player_pos) {
    time_live += dt;
    if (time_live > lifetime) {
        self.engine().destroy(self);
        return;
    }
    time_step += dt;
    if (time_step < 0.1f)
        return;
    // Time beyond 0.1 s is dropped, so a long frame still gives one growth.
    time_step = 0.0f;
    size += 0.1f;
    // The pointer sinks as it grows: at size 0.4 it stands 1.6 above the player, at 0.8 only 1.2.
    float rise = 2.0f - size;
    if (size > 1.0f) {
        size = 0.3f;
        rise = 1.8f;
    }
    self.local_scale = {size, size, 1.0f};
    self.set_position(Vec3{player_pos.x, player_pos.y + rise, 0.0f});
}

void PointerPulse::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, size, lifetime, time_live, time_step);
}

void arrow_above::awake() {
    instances.make(this);
    game_object().set_position(Vec3{0.0f, 1.8f, 0.0f});
}

void arrow_above::update() {
    const player_1_action* p1 = figure ? figure->get<player_1_action>() : nullptr;
    pulse.step(game_object(), delta_time(), p1 ? p1->player_pos : Vec3{});
}

void arrow_above_2::awake() {
    instances.make(this);
    game_object().set_position(Vec3{15.0f, 10.8f, 0.0f});
}

void arrow_above_2::update() {
    // Without a figure the pulse uses (15, 9), which matches the start height: 9 + 1.8 = 10.8.
    const player_2_event* p2 = figure ? figure->get<player_2_event>() : nullptr;
    pulse.step(game_object(), delta_time(), p2 ? p2->player_pos : Vec3{15.0f, 9.0f, 0.0f});
}

}  // namespace kb::battle

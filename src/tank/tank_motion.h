#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/life_token.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::tank {

/// How the player's tank drives and fires: whole-unit steps on the grid with one queued turn, a short tap
/// that only turns the tank, and shells at a limited rate. `player` derives from it, so the fields keep
/// their rule names on the tank.
class TankMotion {
  public:
    /// Driving speed in units per second.
    float speed = 0.0f;
    /// The direction the tank is driving ("U", "D", "L", "R"), or "no" when it stands.
    std::string move_kind = "no";
    /// The turn pressed while driving, taken at the next grid line; "no" for none.
    std::string move_kind_wait = "no";
    /// The way the tank faces, and so the way its shells fly.
    std::string bullet_direction = "U";
    /// A direction control is held down.
    bool press_status = false;
    /// A press that changed the facing: for the first 0.1 s the tank only turns.
    bool first_step = false;
    /// Seconds since that press.
    float time_first_step = 0.0f;
    /// The fire control is held down.
    bool shoot_status = false;
    /// The player's shells now in flight.
    int total_bullet = 0;
    /// How many shells may fly at once (one more per star).
    int max_bullet = 1;
    /// Seconds since the last shell while the fire control is held.
    float time_bullet = 0.0f;
    /// Seconds between two shells while the fire control is held.
    float time_wait_next_bullet = 0.2f;
    /// The sound of a shot.
    std::string audio_shoot;
    /// The round's start gate: 0 before any press, 1 after the first press, 2 once the clock runs.
    int wait_to_start = 0;

  protected:
    TankMotion() = default;
    ~TankMotion() = default;

    /// A direction control went down ("U", "D", "L" or "R"): drive that way, or queue it as the next turn.
    void press_direction(GameObject& tank, const std::string& x);
    /// Every direction control is up: the tank stops at the next grid line.
    void release_direction();
    /// The fire control went down or up.
    void press_fire();
    void release_fire();
    /// Faces the tank along `move_kind` (nothing while it stands).
    void face_move(GameObject& tank);
    /// One frame of driving `dt` seconds; the tanks of `others` block the way.
    void drive(GameObject& tank, float dt, const std::vector<Ref<GameObject>>& others);
    /// One frame of `dt` seconds with the fire control held: a shell when one may go.
    void fire(Engine& engine, const GameObject& tank, float dt);
    /// Ran into a solid tile at `wall`: back off to `gap` units from its centre and take the queued turn.
    void stop_at(GameObject& tank, const GameObject& wall, float gap);
    /// Writes these fields into a state dump under their names.
    void write_motion_state(nlohmann::json& out) const;
};

}  // namespace kb::tank

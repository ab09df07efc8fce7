/*
 * Drives and fires the player's tank from the state of its controls. Presses and releases only
 * record intentions in `move_kind`, `move_kind_wait` and the status flags; `drive` carries them
 * out frame by frame, changing direction on whole units, and `stop_at` ends a move against a tile.
 * `bullet_direction` keeps the last facing while the tank stands, so a standing tank still has a
 * way to shoot.
 */
#include "tank/tank_motion.h"

#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "tank/tank_field.h"

namespace kb::tank {

namespace {

std::string opposite(const std::string& x) {
    if (x == "U")
        return "D";
    if (x == "D")
        return "U";
    if (x == "L")
        return "R";
    if (x == "R")
        return "L";
    return "no";
}

}  // namespace

void TankMotion::press_direction(GameObject& tank, const std::string& x) {
    if (wait_to_start == 0)
        wait_to_start = 1;
    press_status = true;
    // A standing tank can start at once, and a reversal stays on the same grid line; a sideways
    // turn must wait for the next line.
    if (move_kind == "no" || move_kind == opposite(x)) {
        if (bullet_direction != x)
            first_step = true;
        move_kind = x;
        move_kind_wait = "no";
        face_move(tank);
    } else {
        // Pressing the current direction again also lands here and replaces a turn queued earlier.
        move_kind_wait = x;
    }
}

void TankMotion::release_direction() {
    move_kind_wait = "no";
    // `move_kind` is left alone, so `drive` rolls on to a grid line instead of stopping between
    // tiles.
    press_status = false;
}

void TankMotion::press_fire() {
    if (wait_to_start == 0)
        wait_to_start = 1;
    shoot_status = true;
}

void TankMotion::release_fire() {
    shoot_status = false;
}

void TankMotion::face_move(GameObject& tank) {
    if (move_kind == "no")
        return;
    bullet_direction = move_kind;
    tank.set_rotation(rotation_of(move_kind));
}

void TankMotion::drive(GameObject& go, float dt, const std::vector<Ref<GameObject>>& others) {
    if (first_step) {
        time_first_step += dt;
        if (time_first_step > 0.1f) {
            first_step = false;
            time_first_step = 0.0f;
            // A short tap only turns the tank.
            if (!press_status) {
                move_kind_wait = "no";
                move_kind = "no";
            }
        }
        // The tank does not move during the turning phase, nor in the frame that ends it.
        return;
    }
    const Vec3 p0 = go.position();
    const Vec2 dir = vector_of(move_kind);
    Vec3 p1 = move_towards(p0, Vec3{p0.x + dir.x, p0.y + dir.y, 0.0f}, speed * dt);
    if (blocked_by_tank(go, p0, p1, others))
        p1 = p0;
    const bool crossed = crossed_grid_line(p0, p1);
    if (move_kind_wait == "no") {
        if (!press_status && crossed) {
            // Released on the way up, a step from 4.9 to 5.05 is rounded to 5 and the tank stands
            // there.
            go.set_position(round_xy(p1));
            move_kind = "no";
        } else {
            go.set_position(p1);
        }
    } else if (crossed) {
        go.set_position(round_xy(p1));
        // Take the queued turn before `face_move`, which reads `move_kind`.
        move_kind = move_kind_wait;
        move_kind_wait = "no";
        face_move(go);
    } else {
        go.set_position(p1);
    }

    // The centre stays within 1 to 25 on both axes.
    Vec3 p = go.position();
    const bool off_x = keep_x_on_field(p);
    // Both checks run on the same point, so a tank past a corner is put back on both axes.
    const bool off_y = keep_y_on_field(p);
    if (off_x || off_y) {
        go.set_position(p);
        if (move_kind_wait == "no")
            move_kind = "no";
    }
}

void TankMotion::fire(Engine& engine, const GameObject& tank, float dt) {
    if (total_bullet >= max_bullet)
        return;
    time_bullet += dt;
    // With no shell in flight the wait is skipped; with one flying and `max_bullet` 2, the second
    // goes after more than 0.2 s by default.
    if (time_bullet > time_wait_next_bullet || total_bullet == 0) {
        engine.audio().play(audio_shoot);
        time_bullet = 0.0f;
        Vec3 p = tank.position();
        spawn(engine, "Prefabs/bullet", "bullet", Vec3{p.x, p.y, 0.0f});
    }
}

void TankMotion::stop_at(GameObject& tank, const GameObject& wall, float gap) {
    const Vec3 o = wall.position();
    Vec3 p = tank.position();
    if (bullet_direction == "U")
        p.y = o.y - gap;
    else if (bullet_direction == "D")
        p.y = o.y + gap;
    else if (bullet_direction == "L")
        p.x = o.x + gap;
    else if (bullet_direction == "R")
        p.x = o.x - gap;
    tank.set_position(p);
    const bool queued = move_kind_wait != "no";
    // Without a queued turn this sets "no", so the tank stands and keeps its facing.
    move_kind = move_kind_wait;
    move_kind_wait = "no";
    if (queued)
        face_move(tank);
}

void TankMotion::write_motion_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, speed, move_kind, move_kind_wait, bullet_direction, press_status, first_step,
                    time_first_step, shoot_status, total_bullet, max_bullet, time_bullet,
                    time_wait_next_bullet, audio_shoot, wait_to_start);
}

}  // namespace kb::tank

/*
 * Flies the player's shell and settles what it hits. `start` takes the speed from the map builder
 * and the direction from the player, `update` moves it until the edge, and contacts act by the
 * other object's name. The edge and a stopping hit both end in `remove`, which keeps the player's
 * `total_bullet` in step.
 */
#include "tank/bullet.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "tank/gen_stone.h"
#include "tank/player.h"
#include "tank/shell_flight.h"
#include "tank/tank_field.h"

namespace kb::tank {

void bullet::start() {
    const gen_stone* builder = gen_stone::instances.get();
    speed = builder ? builder->bullet_speed : 0.0f;
    // Without a builder, or with a map speed under 2, the shell flies at 12.
    if (speed < 2.0f)
        speed = 12.0f;
    player* p = player::instances.get();
    const std::string facing = p ? p->bullet_direction : std::string("U");
    if (p)
        ++p->total_bullet;
    const Vec2 dir = aim_shell(game_object(), facing);
    x = dir.x;
    y = dir.y;
}

void bullet::remove() {
    engine().destroy(game_object());
    // More than one hit can lead here, so the flag lets the count drop only once.
    if (!already_destroy) {
        already_destroy = true;
        if (player* p = player::instances.get())
            --p->total_bullet;
    }
}

void bullet::update() {
    if (already_destroy)
        return;
    if (fly_shell(game_object(), {x, y}, speed, delta_time()))
        remove();
}

void bullet::on_contact_begin(GameObject& other) {
    // A copy, so the tests below still see the name from before the hit.
    const std::string name = other.name();
    const player* p = player::instances.get();
    const bool gun = p && p->a_sung;
    const bool grass = p && p->shoot_grass;
    if (name == "eagle") {
        eagle_hit(engine(), other);
        remove();
    } else {
        hit_castle_brick(other);
    }
    if (name == "brick" || name == "brick-1" || name == "bullet_enemy" || (name == "stone" && gun) ||
        (name == "grass" && grass)) {
        spawn_boom(engine(), other.position(), "boom_no_sound");
        engine().destroy(other);
    }
    if ((begins_with_br(name) || name == "stone" || name == "enemy") && !already_destroy)
        remove();
}

void bullet::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, speed, x, y, already_destroy);
}

}  // namespace kb::tank

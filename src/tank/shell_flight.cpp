/*
 * Moves shells and applies what their hits do. `aim_shell` gives a new shell its rotation and
 * flight vector, and `fly_shell` then takes such a vector each frame and reports when the shell
 * must go. The hit functions change the target or the round, not the shell.
 */
#include "tank/shell_flight.h"

#include "platform/core/engine.h"
#include "tank/player.h"
#include "tank/tank_art.h"
#include "tank/tank_field.h"

namespace kb::tank {

namespace {}

bool fly_shell(GameObject& shell, Vec2 direction, float speed, float dt) {
    const Vec3 p = shell.position();
    // The target lies one unit ahead in the plane and the move stops there, so a very long frame
    // cannot throw the shell further.
    shell.set_position(move_towards(p, Vec3{p.x + direction.x, p.y + direction.y, 1.0f}, speed * dt));
    return p.x < 0.0f || p.y < 0.0f || p.x > kFieldSize || p.y > kFieldSize;
}

Vec2 aim_shell(GameObject& shell, std::string_view facing) {
    if (facing == "U")
        return vector_of("U");
    const std::string_view way = facing == "D" || facing == "L" ? facing : "R";
    shell.set_rotation(rotation_of(way));
    return vector_of(way);
}

void eagle_hit(Engine& engine, GameObject& eagle) {
    engine.time().time_scale = 0.0f;
    if (player* p = player::instances.get()) {
        p->eagle_is_shooted = true;
        p->display_reward = true;
    }
    if (eagle.sprite())
        eagle.sprite()->index = art::eagle_destroyed;
}

bool hit_castle_brick(GameObject& brick) {
    if (brick.name() == "brick-castle") {
        brick.set_name("brick-castle-1");
        return true;
    }
    // The name carries the damage, so a quarter takes two hits: the first renames it, the second
    // hides it.
    if (brick.name() == "brick-castle-1") {
        brick.set_name("disable-brick-castle");
        brick.set_active(false);
        return true;
    }
    return false;
}

}  // namespace kb::tank

/*
 * Flies an enemy's shell and applies its hits. The creation name carries the orders: `start`
 * decodes heading and gun from it, then replaces it with the common name that the player's shell
 * looks for. `update` moves the shell to the edge, and a contact that matters removes it.
 */
#include "tank/bullet_enemy.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "tank/gen_stone.h"
#include "tank/shell_flight.h"

namespace kb::tank {

void bullet_enemy::start() {
    const gen_stone* builder = gen_stone::instances.get();
    speed = builder ? builder->enemy_bullet : 0.0f;
    if (speed < 5.0f)
        speed = 8.0f;
    const std::string& name = game_object().name();
    // The blank stands in for an empty name, which then flies right like any other unknown first
    // character.
    const char first = name.empty() ? ' ' : name[0];
    // The name starts with the firing tank's `huong_int`: 0 up, 1 left, 2 down, 3 right.
    constexpr std::string_view kFacings[] = {"U", "L", "D"};
    const bool known = first >= '0' && first <= '2';
    const Vec2 dir = aim_shell(game_object(), known ? kFacings[first - '0'] : "R");
    x = dir.x;
    y = dir.y;
    // Has to be read before the rename, which gives plain shells a long name too: "2" is plain,
    // "2_sung" has the gun.
    a_sung = name.size() > 2;
    game_object().set_name("bullet_enemy");
}

void bullet_enemy::remove() {
    engine().destroy(game_object());
}

void bullet_enemy::update() {
    if (game_object().is_destroyed())
        return;
    if (fly_shell(game_object(), {x, y}, speed, delta_time()))
        remove();
}

void bullet_enemy::on_contact_begin(GameObject& other) {
    const std::string name = other.name();
    if (name == "eagle") {
        eagle_hit(engine(), other);
        remove();
    } else if (hit_castle_brick(other)) {
        remove();
    } else if (name == "brick-1" || (a_sung && (name == "brick" || name == "stone"))) {
        engine().destroy(other);
        remove();
    } else if (name == "brick") {
        // The new name records the first hit; the next shell finds "brick-1" and destroys it.
        other.set_name("brick-1");
        remove();
    } else if (name == "stone" || name == "player") {
        remove();
    }
}

void bullet_enemy::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, speed, x, y, a_sung);
}

}  // namespace kb::tank

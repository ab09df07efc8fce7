#include "tank/bullet_enemy.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "tank/gen_stone.h"
#include "tank/shell_flight.h"

namespace kb::tank {

void bullet_enemy::start() {
    begin();
}

void bullet_enemy::begin() {
    // A contact in the frame the shell was fired comes before start; the shell sets itself up then.
    if (begun_)
        return;
    begun_ = true;
    const gen_stone* builder = gen_stone::instances.get();
    speed = builder ? builder->enemy_bullet : 0.0f;
    if (speed < 5.0f)
        speed = 8.0f;
    const std::string& name = game_object().name();
    const char first = name.empty() ? ' ' : name[0];
    if (first == '0') {
        x = 0.0f;
        y = 1.0f;
    } else if (first == '2') {
        x = 0.0f;
        y = -1.0f;
        game_object().set_rotation(180.0f);
    } else if (first == '1') {
        x = -1.0f;
        y = 0.0f;
        game_object().set_rotation(90.0f);
    } else {
        x = 1.0f;
        y = 0.0f;
        game_object().set_rotation(-90.0f);
    }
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
    begin();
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
        other.set_name("brick-1");
        remove();
    } else if (name == "stone" || name == "player") {
        remove();
    }
}

void bullet_enemy::write_state(nlohmann::json& out) const {
    out["speed"] = speed;
    out["x"] = x;
    out["y"] = y;
    out["a_sung"] = a_sung;
}

}  // namespace kb::tank

/*
 * Sets up a bomber round by having FieldBuild fill the shared tile bank and the enemy list, then
 * giving the bomber the same bank and the number of enemies created. It also answers the round
 * context's questions from that state and from the registered manager and player. awake registers
 * the generator before start builds.
 */
#include "bomber/bomber_gen_stone.h"

#include <nlohmann/json.hpp>

#include "bomber/bomber_play_new.h"
#include "bomber/bomber_templates.h"
#include "bomber/gameplay_manager_bomb_new.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"

namespace kb::bomber {

void bomber_gen_stone::awake() {
    _MakeInstance();
    RoundContext::make_current(this, token());
}

RoundState* bomber_gen_stone::round() const {
    return GamePlay_manager_bomb_new::instances.get();
}

BomberFigure* bomber_gen_stone::player() const {
    return bomber_play_new::instances.get();
}

FieldConfig bomber_gen_stone::config() const {
    FieldConfig c;
    // The level is looked up when the source is called, and 1 stands in for a missing session. The
    // captured this means the config must not outlive the generator.
    c.level_source = [this] {
        session::DontDestroy_manager* session = session::session_of(engine(), "bomber_gen_stone");
        return session ? session->level_bomb : 1;
    };
    c.parent = "group_brick";
    c.stone = stone;
    c.brick = std::string(path::brick);
    c.brick_off = brick_off;
    c.enemies = {enemy0, enemy1, enemy2, enemy3, enemy4};
    return c;
}

void bomber_gen_stone::start() {
    Enemy_spawn = {enemy0, enemy1, enemy2, enemy3, enemy4};
    const FieldConfig c = config();
    FieldBuild build(engine(), c, *tileBank);
    // Set before run creates the enemies, so enemy_speed_factor already answers for this level
    // during the build.
    enemy_speed = FieldBuild::enemy_speed_of(build.level());
    const int created = build.run(EnemyBank);

    if (bomber_play_new* player = bomber_play_new::instances.get()) {
        // Both now hold the same bank, so a tile changed through one is seen through the other.
        player->tileBank = tileBank;
        // Only the enemies that exist are counted, so a field too full for all of them can still be won.
        player->enemy_remain = created;
    } else {
        engine().log().write("bomber_gen_stone: no bomber_play_new in the scene");
    }
    if (session::DontDestroy_manager* session = session::session_of(engine(), "bomber_gen_stone"))
        session->run_inter_status = true;
}

// The count goes back to the caller; the player's enemy_remain is left as start set it.
int bomber_gen_stone::gen_enemy(int level_bomb) {
    const FieldConfig c = config();
    return FieldBuild(engine(), c, *tileBank).gen_enemy(level_bomb, EnemyBank);
}

void bomber_gen_stone::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols);
    FieldBuild::write_state(out, *tileBank, EnemyBank, false);
    KB_STATE_FIELDS(out, Enemy_spawn, stone, brick_off, enemy0, enemy1, enemy2, enemy3, enemy4, enemy_speed);
}

}  // namespace kb::bomber

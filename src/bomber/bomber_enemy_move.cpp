/*
 * Drives one enemy across the field. `start` derives its speed and brick passing from the object's
 * name and picks a first direction; `update` then lets `chooser` work out each next position,
 * asking `may_enter` about cells. Leaving the inner field removes the enemy directly, while a
 * flame contact goes through the shared death rule.
 */
#include "bomber/bomber_enemy_move.h"

#include <nlohmann/json.hpp>

#include "bomber/enemy_rules.h"
#include "bomber/round_context.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"

namespace kb::bomber {

// Speed rises by 0.2 per kind, from 1.4 for '0' to 2.2 for '4'. Any other character, including the
// '\0' of a short name, gets 2.0, the same as '3'.
float bomber_enemy_move::base_speed(char kind) {
    switch (kind) {
        case '0':
            return 1.4f;
        case '1':
            return 1.6f;
        case '2':
            return 1.8f;
        case '3':
            return 2.0f;
        case '4':
            return 2.2f;
        default:
            return 2.0f;
    }
}

char bomber_enemy_move::kind_of(std::string_view name) {
    return name.size() > 5 ? name[5] : '\0';
}

// Looks at the thirteenth character, not the sixth that `kind_of` reads; a name of 12 characters
// or fewer never passes bricks.
bool bomber_enemy_move::passes_bricks(std::string_view name) {
    return name.size() > 12 && name[12] == '4';
}

bool bomber_enemy_move::may_enter(int c, int r) const {
    // Without a field every cell is refused.
    if (!tileBank)
        return false;
    return tile::enemy_may_enter(tile_at(*tileBank, c, r), pass_brick);
}

void bomber_enemy_move::gen_huong() {
    chooser.gen_huong(game_object().position(), engine().random(),
                      [this](int c, int r) { return may_enter(c, r); });
}

void bomber_enemy_move::start() {
    const std::string& name = game_object().name();
    const char kind = kind_of(name);
    if (kind == '4')
        game_object().local_scale = {3.0f, 3.0f, 1.0f};
    RoundContext* round = RoundContext::current();
    if (round)
        tileBank = round->field();
    gen_huong();
    // Outside a round the factor is 1, leaving the base speed.
    speed = base_speed(kind) * (round ? round->enemy_speed_factor() : 1.0f);
    pass_brick = passes_bricks(name);
}

void bomber_enemy_move::update() {
    GameObject& self = game_object();
    root = self.position();
    if (enemy_rules::off_inner_field(root)) {
        enemy_rules::lose_one();
        engine().destroy(self);
    }
    // The callback looks up tiles when asked, so a cell opened or blocked during play affects the
    // next choice.
    target = chooser.walk(root, speed, delta_time(), engine().random(),
                          [this](int c, int r) { return may_enter(c, r); });
    self.set_position(target);
}

void bomber_enemy_move::on_contact_begin(GameObject& other) {
    if (other.tag() == "explo")
        enemy_rules::flame_death(engine(), game_object(), die_status, die_ani);
}

void bomber_enemy_move::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols, speed, root, target, chooser.xx, chooser.yy, chooser.rand_store,
                    chooser.times_gen_huong, chooser.xx_store, chooser.yy_tore, pass_brick, die_status,
                    die_ani);
}

}  // namespace kb::bomber

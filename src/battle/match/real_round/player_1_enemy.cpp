/*
 * Walks an enemy over the grid and reports its death by flame. start() reads kind and number from
 * the object's name and then replaces that name, so it can be parsed once. From then on update()
 * lets `chooser` do the walking, with may_enter() as its test for cells, and writes number and
 * direction back into the name. A flame contact queues the death for player 2 and removes the
 * object.
 */
#include "battle/match/real_round/player_1_enemy.h"

#include <nlohmann/json.hpp>

#include "battle/exchange/event_queues.h"
#include "battle/match/battle_paths.h"
#include "battle/match/gameplay_multi.h"
#include "battle/match/map_cells.h"
#include "battle/match/real_round/real_round.h"
#include "bomber/enemy_rules.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"

namespace kb::battle {

const char* player_1_enemy::letter(int xx, int yy) {
    // The horizontal part goes first, so (1, 1) gives "r"; (0, 0) falls through to "d".
    if (xx > 0)
        return "r";
    if (xx < 0)
        return "l";
    if (yy > 0)
        return "u";
    return "d";
}

bool player_1_enemy::may_enter(int c, int r) const {
    // Without a field no cell can be entered. The corner guard depends on the time lived, which is
    // why update() advances that before walking.
    return tileBank && bomber::tile::enemy_may_enter(bomber::tile_at(*tileBank, c, r), pass_brick) &&
           !kept_out_of_corner(pass_brick, time_alive, c, r);
}

void player_1_enemy::gen_huong() {
    chooser.gen_huong(game_object().position(), engine().random(),
                      [this](int c, int r) { return may_enter(c, r); });
}

void player_1_enemy::start() {
    GameObject& self = game_object();
    self.local_scale = {4.0f, 4.0f, 1.0f};
    const std::string& name = self.name();
    // In "Enee_4_7" the character at index 5 is '4', the kind, and the third part is "7", the
    // number. Shorter names fall back to '0' and "0".
    kind = enemy_kind_of(name.size() > 5 ? name[5] : '0');
    std::vector<std::string> parts = split(name, '_');
    name_pre = parts.size() > 2 ? parts[2] : "0";
    pass_brick = kind == 4;
    int level = 1;
    if (const RealRound* round = RealRound::current()) {
        tileBank = round->field();
        level = round->map_level();
    }
    speed = enemy_speed(kind, level);
    if (Animator* a = self.animator())
        a->play(std::string(kEnemyKinds[kind].animation));
    // Needs the field and `pass_brick` set above, since the choice asks may_enter() about the
    // cells around.
    gen_huong();
    self.set_name(name_pre + "_" + letter(chooser.xx, chooser.yy));
}

void player_1_enemy::update() {
    if (const GamePlay_multi* match = MatchRound::running_match(); match && match->game_finish)
        return;
    // Counted while the match runs; the finish freezes it together with the walk.
    time_alive += delta_time();
    GameObject& self = game_object();
    const Vec3 root = self.position();
    // Out of the field: gone without a death (its item in the state message becomes empty).
    if (bomber::enemy_rules::off_inner_field(root)) {
        engine().destroy(self);
        // Leaves at once, so the destroyed enemy is neither moved nor renamed.
        return;
    }
    self.set_position(chooser.walk(root, speed, delta_time(), engine().random(),
                                   [this](int c, int r) { return may_enter(c, r); }));
    self.set_name(name_pre + "_" + letter(chooser.xx, chooser.yy));
}

void player_1_enemy::on_contact_begin(GameObject& other) {
    if (other.tag() != "explo")
        return;
    GameObject& self = game_object();
    RealRound* round = RealRound::current();
    if (GamePlay_multi* match = round ? round->match() : nullptr)
        match->chaos_status = true;
    Player1EventQueue* outbox = round ? round->outbox() : nullptr;
    if (outbox)
        outbox->add_shake();
    // Several flames can touch the enemy before it is gone. Each contact queues a shake, but the
    // death item and its effect come once.
    if (!die_status) {
        die_status = true;
        const Vec3 p = self.position();
        // The number goes last, so enemy 7 ends its item in "-7".
        if (outbox)
            outbox->add_enemy("+ene_ani-" + format_short(p.x) + "-" + format_short(p.y) + "-" + name_pre);
        // Without an effect path of its own the enemy uses the common one; the effect is removed
        // after 0.75 s.
        if (GameObject* fx = engine().instantiate(die_ani.empty() ? path::enemy_die : die_ani, p, 0.0f))
            engine().destroy(*fx, 0.75f);
    }
    engine().destroy(self);
}

void player_1_enemy::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols, name_pre, speed, kind, pass_brick, die_status, chooser.xx, chooser.yy,
                    chooser.rand_store, chooser.times_gen_huong, chooser.xx_store, chooser.yy_tore, die_ani,
                    time_alive);
}

}  // namespace kb::battle

/*
 * Counts a fuse down in update and, when it burns out, clears the bomb's own cell, spawns the
 * middle flame, sends four rays and removes the bomb. The field and cell index are taken once at
 * start, while blast length and pillar state are read from the current round at the explosion.
 */
#include "maze/bomb_explotion_team.h"

#include <nlohmann/json.hpp>

#include "bomber/blast_rays.h"
#include "bomber/bomb_explotion.h"
#include "bomber/bomb_fuse.h"
#include "bomber/bomber_figure.h"
#include "bomber/round_context.h"
#include "bomber/round_state.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"

namespace kb::maze {

using bomber::Dir;

void bomb_explotion_team::start() {
    tileBank = bomber::round_field();
    index = bomber::BombFuse::cell_index(game_object().position());
}

void bomb_explotion_team::update() {
    if (bomber::BombFuse::burns_out(time_count, delta_time()))
        explode();
}

void bomb_explotion_team::explode() {
    bomber::RoundContext* round = bomber::RoundContext::current();
    if (bomber::BomberFigure* player = round ? round->player() : nullptr)
        player->boom_sound_status = true;
    bomber::RoundState* manager = round ? round->round() : nullptr;
    // Read at the explosion, so a change to bom_dai while the fuse burns still counts; with no
    // round manager the length is 1.
    len_exp = manager ? manager->bom_dai : 1;
    // Only a plain brick or a hidden pillar goes: never a power-up or gate brick, never a live bomb's cell.
    GameObject* t = tileBank ? bomber::tile_at_index(*tileBank, index) : nullptr;
    if (t != nullptr && !bomber::bomb_explotion::live_at(engine(), index)) {
        const bool pillar = t->name() == bomber::tile::stone && round && round->pillars_hidden();
        if (t->name() == bomber::tile::brick || pillar)
            t->set_active(false);
    }
    middle(engine(), game_object().position());
    // Without a field the middle flame still appears, but no ray is sent.
    if (tileBank) {
        const Vec3 p = game_object().position();
        for (Dir d : {Dir::up, Dir::down, Dir::right, Dir::left})
            ray(engine(), *tileBank, truncate_to_int(p.x), truncate_to_int(p.y), d, len_exp,
                bomber::BlastRays::through_plain_bricks);
    }
    // Destroyed last, because the steps above still read the bomb's position.
    engine().destroy(game_object());
}

void bomb_explotion_team::on_contact_begin(GameObject& other) {
    // Contact works only on the fuse time; the explosion itself still comes from update.
    bomber::BombFuse::catch_flame(time_count, other);
}

void bomb_explotion_team::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols, index, time_count, len_exp, giua_anim, ngang_anim, ngon_anim, add_anim);
}

}  // namespace kb::maze

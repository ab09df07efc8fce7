/*
 * Carries a bomb from its placing to its blast. start() fixes the cell, update() claims it and
 * burns the fuse, and explode() frees the cell, casts the four rays, lowers the round's bomb count
 * and destroys the object. Contacts with other objects are passed to BombFuse together with
 * time_count, the counter update() also burns.
 */
#include "bomber/bomb_explotion.h"

#include <nlohmann/json.hpp>

#include "bomber/blast_rays.h"
#include "bomber/bomb_fuse.h"
#include "bomber/bomber_figure.h"
#include "bomber/round_context.h"
#include "bomber/round_state.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"

namespace kb::bomber {

void bomb_explotion::start() {
    tileBank = round_field();
    index = BombFuse::cell_index(game_object().position());
}

// A bomb is found only after its own update() has claimed the cell, not from the moment it is
// created.
bool bomb_explotion::live_at(const Engine& engine, int index) {
    for (const GameObject* o : engine.objects()) {
        if (o->is_destroyed())
            continue;
        if (const bomb_explotion* bomb = o->get<bomb_explotion>();
            bomb && bomb->occupied && bomb->index == index)
            return true;
    }
    return false;
}

void bomb_explotion::update() {
    // The result is kept until the end, so a bomb that burns out in its first update still claims
    // its cell before it explodes.
    const bool burnt_out = BombFuse::burns_out(time_count, delta_time());
    GameObject* t = tileBank ? tile_at_index(*tileBank, index) : nullptr;
    if (!occupied && t != nullptr && t->name() != tile::gate_open) {
        occupied = true;
        // Stone keeps its name so that explode() can tell a pillar from a cell the bomb itself
        // turned into a brick.
        if (t->name() != tile::stone)
            t->set_name(std::string(tile::brick));
        game_object().set_name(std::string(tile::brick));
        t->set_active(true);
    }
    if (burnt_out)
        explode();
}

void bomb_explotion::explode() {
    RoundContext* round = RoundContext::current();
    if (BomberFigure* player = round ? round->player() : nullptr)
        player->boom_sound_status = true;
    RoundState* manager = round ? round->round() : nullptr;
    // Read at the blast, not at the placing, so a longer reach gained meanwhile counts; without a
    // round state the rays are one cell long.
    len_exp = manager ? manager->bom_dai : 1;
    GameObject* t = tileBank ? tile_at_index(*tileBank, index) : nullptr;
    // A hidden pillar under the bomb was shown as its cell; it becomes free floor again.
    const bool keep_stone = !(round && round->pillars_hidden());
    if (t != nullptr && t->name() != tile::gate_open && !(t->name() == tile::stone && keep_stone))
        t->set_active(false);
    middle(engine(), game_object().position());
    genExp_up();
    genExp_down();
    genExp_right();
    genExp_left();
    if (manager)
        manager->bomb_count -= 1;
    engine().destroy(game_object());
}

void bomb_explotion::ray(Dir dir) {
    if (!tileBank)
        return;
    const Vec3 p = game_object().position();
    // Cut off, not rounded: 3.9 gives column 3.
    const int c = truncate_to_int(p.x);
    const int r = truncate_to_int(p.y);
    FlameTemplates::ray(engine(), *tileBank, c, r, dir, len_exp, BlastRays::stops_at_every_shown_tile);
}

void bomb_explotion::genExp_up() {
    ray(Dir::up);
}
void bomb_explotion::genExp_down() {
    ray(Dir::down);
}
void bomb_explotion::genExp_right() {
    ray(Dir::right);
}
void bomb_explotion::genExp_left() {
    ray(Dir::left);
}

void bomb_explotion::on_contact_begin(GameObject& other) {
    BombFuse::catch_flame(time_count, other);
}

void bomb_explotion::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols, index, time_count, len_exp, occupied, giua_anim, ngang_anim, ngon_anim,
                    add_anim);
}

}  // namespace kb::bomber

/*
 * Runs one maze player from frame to frame: the shared figure steps first, then walking, then the
 * trail. DatBomb opens a trail, and trail_step extends it through lay_marker whenever the player's
 * rounded cell changes. A marker laid on an earlier marker's cell hands the stretch between them
 * to explode_loop; otherwise the trail runs out by time. bomb_Bank, dat_bom_new and time_dat_bom
 * carry the trail between frames, and tileBank, fetched in start, must be there before may_enter
 * accepts a cell.
 */
#include "maze/player_action_new.h"

#include <nlohmann/json.hpp>

#include "bomber/bomber_art.h"
#include "bomber/tile_names.h"
#include "maze/gameplay_manager.h"
#include "maze/gen_stone_new.h"
#include "maze/maze_art.h"
#include "maze/maze_progress.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"
#include "session/stored_keys.h"

namespace kb::maze {

using bomber::Dir;

namespace {

/// The cell of an object: its position rounded, halves to even.
Cell cell_of(const GameObject& o) {
    // x gives the column and y the row; 2.5 rounds to 2 and 3.5 to 4.
    const Vec3 p = o.position();
    return {round_half_even(p.x), round_half_even(p.y)};
}

}  // namespace

GamePlay_manager* player_action_new::manager() const {
    return GamePlay_manager::instances.get();
}

void player_action_new::start() {
    session::DontDestroy_manager* session = session::session_of(engine(), "player_action_new");
    man_woman = 2;
    status_gate = false;
    can_move = true;
    level = session ? session->level : 1;
    // Level 10 gives 3.3; level 1, also the fallback without a session, gives 3.03.
    speed = 0.03f * static_cast<float>(level) + 3.0f;
    ballsSprites = std::string(bomber::art::main_sheet);
    new_Sprites = std::string(bomber::art::chara_sheet);
    block_stone = std::string(art::block_stone);
    if (gen_stone_new* gen = gen_stone_new::instances.get())
        tileBank = gen->tileBank;
    else
        engine().log().write("player_action_new: no gen_stone_new in the scene");
}

bool player_action_new::takes_directions() const {
    const GamePlay_manager* m = manager();
    // Without a manager input is accepted, as in DatBomb; on_contact_begin ignores contacts in
    // that case.
    return !m || m->takes_input();
}

void player_action_new::release_direction() {
    release_test(std::nullopt, manager());
}

bool player_action_new::may_enter(int c, int r) const {
    if (!tileBank)
        return false;
    const GameObject* t = bomber::tile_at(*tileBank, c, r);
    if (t == nullptr)
        return false;
    // A hidden tile is open floor whatever its name, so the name is tested only on shown ones.
    if (!t->active_self())
        return true;
    const std::string& name = t->name();
    // The player's own trail walls are named as empty floor.
    return !bomber::tile::stops_walker(name) || (di_xuyen == 1 && name.rfind(bomber::tile::empty, 0) == 0);
}

Cell player_action_new::cell() const {
    return cell_of(game_object());
}

void player_action_new::update() {
    const float dt = delta_time();
    GameObject& self = game_object();
    const bomber::FigureLook& look = art::look_of(man_woman);
    death_step(dt, self, look);
    start_clock_step(dt);
    sound_step(engine());
    shield_step(dt);
    sprite_step(self);
    // level_pass latches the win, so the passing runs once even though enemy_remain may stay below
    // 1 on later frames.
    if (enemy_remain < 1 && !level_pass) {
        pass_level_once(engine());
        level_pass = true;
        if (GamePlay_manager* m = manager())
            m->pass_level = true;
    }
    pointer_release_step(engine(), manager());
    // A round lost by time leaves the player standing where it is.
    if (stand_when_lost(self, manager(), look))
        return;
    walk_step(self, dt, look, [this](int c, int r) { return may_enter(c, r); });
    // Runs after the walk so that it works with the cell reached this frame; a lost round returns
    // above, which also stops the trail's clock.
    trail_step(dt);
}

void player_action_new::DatBomb() {
    if (GamePlay_manager* m = manager(); m && !m->takes_input())
        return;
    if (dat_bom_new)
        return;
    dat_bom_new = true;
    lay_marker(cell());
    engine().audio().play(dat_bom_sound);
    di_xuyen = 1;
}

void player_action_new::lay_marker(Cell at) {
    const Vec3 p{static_cast<float>(at.first), static_cast<float>(at.second), 1.0f};
    if (GameObject* marker = engine().instantiate(bomb_ani, p, 0.0f))
        bomb_Bank.emplace_back(marker);
    GameObject* t = tileBank ? bomber::tile_at(*tileBank, at.first, at.second) : nullptr;
    if (t != nullptr && !t->active_self()) {
        // A trail wall: blocks enemies and flames, not this player.
        t->set_name(std::string(bomber::tile::empty));
        t->add_sprite(block_stone, art::trail_wall_picture);
        t->set_active(true);
    }
}

void player_action_new::trail_step(float dt) {
    if (!dat_bom_new)
        return;
    time_dat_bom += dt;
    const Cell here = cell();
    const GameObject* last = bomb_Bank.empty() ? nullptr : bomb_Bank.back().get();
    // Markers are laid per cell, not per frame; a last marker that no longer exists also causes a
    // new one.
    if (last == nullptr || cell_of(*last) != here) {
        lay_marker(here);
        // Back on an earlier marker: the trail has closed a loop.
        for (std::size_t k = 0; k + 1 < bomb_Bank.size(); ++k) {
            const GameObject* m = bomb_Bank[k].get();
            if (m != nullptr && cell_of(*m) == here) {
                i_start = static_cast<int>(k);
                // 16 is above trail_seconds, so the check below ends the trail in this same frame.
                time_dat_bom = 16.0f;
                explode_loop();
                // explode_loop has emptied bomb_Bank, so the search must not go on.
                break;
            }
        }
    }
    if (time_dat_bom > trail_seconds)
        end_trail();
}

// The loop runs from the earlier marker at i_start to the one just laid on the same cell. With
// markers on cells A, B, C, D, B and i_start 1 it takes B, C, D, B, and loop_blast lists B once. A
// stays out of the blast, but its marker is removed with the rest.
void player_action_new::explode_loop() {
    std::vector<Cell> loop;
    for (std::size_t k = static_cast<std::size_t>(i_start); k < bomb_Bank.size(); ++k) {
        if (const GameObject* m = bomb_Bank[k].get())
            loop.push_back(cell_of(*m));
    }
    const LoopBlast blast = loop_blast(loop);
    auto effect = [&](Cell c) {
        const Vec3 p{static_cast<float>(c.first), static_cast<float>(c.second), 0.0f};
        if (GameObject* fx = engine().instantiate(boom_new_ani, p, 0.0f))
            engine().destroy(*fx, 0.5f);
    };
    for (const Cell& c : blast.markers) {
        if (GameObject* t = tileBank ? bomber::tile_at(*tileBank, c.first, c.second) : nullptr) {
            // Hiding the tile opens the cell again, since may_enter passes hidden tiles.
            t->set_active(false);
            t->add_sprite(block_stone, art::trail_wall_picture);
        }
        effect(c);
    }
    // Enclosed cells get the effect only; their tiles are left as they are.
    for (const Cell& c : blast.inside)
        effect(c);
    remove_markers();
}

void player_action_new::remove_markers() {
    for (const Ref<GameObject>& m : bomb_Bank) {
        if (GameObject* o = m.get())
            engine().destroy(*o);
    }
    bomb_Bank.clear();
}

// Walls the trail has put up stay; only the markers and the trail's state go.
void player_action_new::end_trail() {
    time_dat_bom = 0.0f;
    dat_bom_new = false;
    remove_markers();
}

void player_action_new::on_contact_begin(GameObject& other) {
    GamePlay_manager* m = manager();
    // Once the clock has run out nothing the player meets counts.
    if (m == nullptr || !m->start_game || m->time_up)
        return;
    // Flames and loop explosions do not hurt this player; enemies do.
    if (other.tag() != "enemy" || bat_tu_status)
        return;
    m->chaos_status = true;
    die(engine(), game_object(), m, art::look_of(man_woman));
    // Set after the call, so it holds whatever die has done to the figure's fields.
    di_xuyen = 1;
}

void player_action_new::_player_SetDefault() {
    reset_power_ups(engine(), manager());
    di_xuyen = 1;
}

void player_action_new::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols);
    write_figure_state(game_object(), out);
    nlohmann::json markers = nlohmann::json::array();
    for (const Ref<GameObject>& m : bomb_Bank) {
        // Markers already gone are skipped, so this list can be shorter than bomb_Bank and i_start
        // need not index it.
        if (const GameObject* o = m.get()) {
            const Cell c = cell_of(*o);
            markers.push_back({c.first, c.second});
        }
    }
    out["bomb_Bank"] = std::move(markers);
    KB_STATE_FIELDS(out, dat_bom_new, time_dat_bom, i_start, block_stone, boom_new_ani);
}

}  // namespace kb::maze

/*
 * Brings up player 2's copy of the match map and keeps it in step with player 1. The update loop
 * writes the ready flag and reads the map text over separate channels until a non-blank text
 * arrives, then builds the map once and clears the flag. Building fills the cell bank and the
 * enemy list, and the later calls rely on both: cell changes look a cell up by grid position,
 * while enemy positions and deaths use an enemy's number as its index in the list. Before the
 * build the enemy list is empty, so enemy reports have no effect.
 */
#include "battle/match/mirror_round/player_2_gen_stone.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "battle/exchange/battle_link.h"
#include "battle/exchange/battle_requests.h"
#include "battle/match/battle_paths.h"
#include "battle/match/gameplay_multi.h"
#include "battle/match/map_cells.h"
#include "battle/match/mirror_round/player_2_enemy_move.h"
#include "battle/match/sprite_smoother.h"
#include "bomber/bomber_art.h"
#include "bomber/bomber_figure.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"

namespace kb::battle {

namespace tile = bomber::tile;
namespace grid = bomber::grid;
namespace art = bomber::art;

void player_2_gen_stone::awake() {
    instances.make(this);
    bomber::RoundContext::make_current(this, token());
}

// The bank exists from construction but stays empty until build() fills it, so null is what tells
// a caller that there is no map yet.
bomber::TileBankRef player_2_gen_stone::field() const {
    // The figure walks on no field before the map is built.
    return gen_status ? tileBank : nullptr;
}

GamePlay_multi* player_2_gen_stone::match() const {
    return GamePlay_multi::instances.get();
}

bomber::RoundState* player_2_gen_stone::round() const {
    return match();
}

bomber::BomberFigure* player_2_gen_stone::player() const {
    return figure ? figure->get<bomber::BomberFigure>() : nullptr;
}

void player_2_gen_stone::note_enemy_step(float step) {
    enemy_largest_step = std::max(enemy_largest_step, step);
}

void player_2_gen_stone::start() {
    Engine& e = engine();
    if (GamePlay_multi* m = match())
        m->is_player_2 = true;
    // Without a session the prefix stays empty. The three requests in update() are all built from
    // it, so it has to be set here first.
    if (session::DontDestroy_manager* session = session::session_of(e, "player_2_gen_stone"))
        prefix_ = session->filename_multi;
    BattleLink::of(e).use_prefix(prefix_);
    group_brick = e.instantiate(path::container);
    if (GameObject* g = group_brick.get())
        g->set_name("group_brick_2");
    group_enemy = e.instantiate(path::container);
    if (GameObject* g = group_enemy.get())
        g->set_name("group_enemy_2");
}

void player_2_gen_stone::update() {
    Engine& e = engine();
    GamePlay_multi* m = match();
    // "ok" is written again until the map is here: player 1 empties the flag when its scene opens, so a
    // single write could be lost to a player 1 that opens later.
    if (!gen_brick_finish && !gave_up && ready_.ready(e)) {
        running_send_ready = ready_.start(*this, requests::r5_ready(prefix_), [this](const HttpResult& r) {
            running_send_ready = false;
            if (r.ok)
                ready_2_player = true;
        });
    }
    if (!gen_brick_finish && !gave_up) {
        time_wait_gen_brick += delta_time();
        session::DontDestroy_manager* session = session::session_of(e, "player_2_gen_stone");
        // The five second limit holds only while multi_first_run is set. The first map received
        // clears it, and as long as it stays cleared the wait has no limit. At 4.9 s polling goes
        // on; the first frame past 5.0 s sets gave_up, tells the match and returns before another
        // map read can start.
        if (time_wait_gen_brick > 5.0f && session && session->multi_first_run) {
            gave_up = true;
            if (m)
                m->no_player_1 = true;
            return;
        }
        if (read_map_.ready(e))
            running_gen_brick =
                read_map_.start(*this, requests::r9_read_map(prefix_), [this](const HttpResult& r) {
                    running_gen_brick = false;
                    // A failed or blank reply counts as no map yet, and polling goes on. The two
                    // flags are tested again because they may have changed since the request was
                    // started: a map that arrives after giving up is ignored.
                    if (!r.ok || trim(r.text).empty() || gen_brick_finish || gave_up)
                        return;
                    gen_brick_finish = true;
                    if (session::DontDestroy_manager* s = session::session_of(engine(), "player_2_gen_stone"))
                        s->multi_first_run = false;
                    build(r.text);
                });
    }
    // Repeats until one write succeeds, since a failed one leaves empty_file_2_status false.
    if (gen_status && !empty_file_2_status && clear_ready_.ready(e))
        running_empty_file_2 =
            clear_ready_.start(*this, requests::r10_clear_ready(prefix_), [this](const HttpResult& r) {
                running_empty_file_2 = false;
                if (r.ok)
                    empty_file_2_status = true;
            });
}

void player_2_gen_stone::build(std::string_view text) {
    if (gen_status)
        return;
    Engine& e = engine();
    MapText map = parse_map_text(text);
    if (map.dropped > 0)
        e.log().write("player_2_gen_stone: " + std::to_string(map.dropped) + " enemy items past the " +
                      std::to_string(kMaxMapEnemies) + " of a map dropped");
    level = map.level;
    // The battle keeps its level to itself; the tank's level is not touched.
    if (session::DontDestroy_manager* session = session::session_of(e, "player_2_gen_stone"))
        session->level_multi = level;
    bomber::TileBank& bank = *tileBank;
    bank.clear();
    // Both bounds are inclusive, so the bank gets (rows + 1) * (cols + 1) cells, row by row. Keep
    // this order: tile_at() is given only the bank and a grid position to find a cell.
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= cols; ++c) {
            const int i = grid::index(c, r);
            std::string_view path = path::floor, name = tile::empty;
            // Stones come from stone_cell() and win over the map text, so the text can neither add
            // nor remove one. A cell text other than tile::brick ends up as empty floor.
            if (stone_cell(c, r)) {
                path = path::stone;
                name = tile::stone;
            } else if (map.cells[static_cast<std::size_t>(i)] == tile::brick) {
                path = path::brick_player_2;
                name = tile::brick;
            }
            bank.push_back(&make_cell(e, path, name, c, r, name != tile::empty, group_brick.get()));
        }
    }
    for (const EnemySpawn& spawn : map.enemies) {
        // An unreadable item or one off the map keeps its place in the list, so later enemies keep their
        // numbers.
        if (!spawn.valid || !grid::on_field(spawn.x, spawn.y)) {
            list_Enemy.emplace_back();
            continue;
        }
        // Kinds 0 to 3 pass through and any other, such as -1 or 9, becomes 4, so kEnemyKinds is
        // only indexed with 0 to 4 here.
        const int kind = spawn.kind >= 0 && spawn.kind <= 3 ? spawn.kind : 4;
        GameObject* copy = e.instantiate(
            path::enemy_copy, Vec3{static_cast<float>(spawn.x), static_cast<float>(spawn.y), 1.0f}, 0.0f);
        if (copy == nullptr) {
            // A copy that could not be created also keeps its slot. If the second of three enemies
            // fails, the list is copy, empty, copy, and a death numbered 2 still finds the third.
            list_Enemy.emplace_back();
            continue;
        }
        copy->set_name("Enee_" + std::to_string(kind));
        play_animation(*copy, kEnemyKinds[kind].animation);
        list_Enemy.emplace_back(copy);
    }
    // Set last, once the cells and enemies are in place: field() and built() answer from it, and
    // update() starts clearing the ready flag because of it.
    gen_status = true;
    if (GamePlay_multi* m = match())
        m->gen_finish = true;
}

void player_2_gen_stone::change_cell(const BrickEvent& event) {
    // Only the cells that can change: off the map and the stones are left alone.
    if (!grid::on_field(event.x, event.y) || stone_cell(event.x, event.y))
        return;
    GameObject* cell = bomber::tile_at(*tileBank, event.x, event.y);
    if (cell == nullptr)
        return;
    Engine& e = engine();
    if (GameObject* fx = e.instantiate(
            path::brick_anim, Vec3{static_cast<float>(event.x), static_cast<float>(event.y), 1.0f}, 0.0f))
        e.destroy(*fx, 0.36f);
    struct Uncover {
        std::string_view event, name;
        int sprite;
    };
    // Each row turns an event word into the cell's new name and its sprite on the item sheet:
    // "anim_bomdai" renames the cell to "canmoveB_bom_dai" and gives it sprite 0.
    static constexpr Uncover kUncovers[] = {{"anim_dinhanh", "canmoveB_di_nhanh", 2},
                                            {"anim_dixuyen", "canmoveB_di_xuyen", 17},
                                            {"anim_thembomb", "canmoveB_them_bom", 1},
                                            {"anim_bomdai", "canmoveB_bom_dai", 0}};
    // An unknown word leaves the cell's name, sprite and active state as they were and is not
    // counted. The brick effect above and the scale below apply whatever the word is.
    bool known = false;
    for (const Uncover& u : kUncovers) {
        if (event.word == u.event) {
            cell->set_name(std::string(u.name));
            cell->add_sprite(std::string(art::item_sheet), u.sprite);
            cell->set_active(true);
            known = true;
        }
    }
    // The cell is switched off, not destroyed, so it keeps its place in the bank and a later
    // uncover event can switch it on again.
    if (event.word == "disable") {
        cell->add_sprite(std::string(art::main_sheet), art::floor_sprite);
        cell->set_active(false);
        known = true;
    }
    cell->local_scale = {6.0f, 6.0f, 1.0f};
    if (known)
        ++cells_changed;
}

void player_2_gen_stone::place_enemies(const Player1StateReport& report) {
    // The shorter list sets the limit: five reported enemies against three copies touch only
    // numbers 0 to 2.
    const std::size_t n = std::min(report.enemies.size(), list_Enemy.size());
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* copy = list_Enemy[i].get();
        if (copy == nullptr || copy->is_destroyed())
            continue;
        // An empty item: the enemy is gone on player 1 (it left the field); its copy goes too.
        if (i < report.enemies_gone.size() && report.enemies_gone[i]) {
            // The list entry itself stays, so the numbers of the other enemies do not shift.
            engine().destroy(*copy);
            continue;
        }
        const std::optional<EnemyState>& s = report.enemies[i];
        // An unreadable or off-field position is skipped, and the copy gets no new report from
        // this message.
        if (!s || !grid::on_field(s->x, s->y))
            continue;
        if (player_2_enemy_move* move = copy->get<player_2_enemy_move>())
            move->report(s->x, s->y, s->direction);
    }
}

// Returns true only the first time a valid number is shown; a number out of range or a repeated
// death returns false and changes no count.
bool player_2_gen_stone::show_enemy_death(const EnemyDeath& death) {
    if (death.number < 0 || death.number >= static_cast<int>(list_Enemy.size()))
        return false;
    const auto n = static_cast<std::size_t>(death.number);
    // The first call makes one mark per enemy. Later calls keep the marks, because resizing to the
    // same length changes nothing.
    dead_.resize(list_Enemy.size(), false);
    // The state message that no longer lists the enemy may have come first and taken its copy away; the
    // death still shows, once.
    if (dead_[n])
        return false;
    dead_[n] = true;
    ++enemies_died;
    Engine& e = engine();
    // A death reported off the field plays no effect, but it is still marked and counted, and the
    // copy is still removed.
    if (grid::on_field(death.x, death.y)) {
        if (GameObject* fx = e.instantiate(path::enemy_die, Vec3{death.x, death.y, 1.0f}, 0.0f))
            e.destroy(*fx, 0.9f);
    }
    GameObject* copy = list_Enemy[n].get();
    if (copy != nullptr && !copy->is_destroyed())
        e.destroy(*copy);
    return true;
}

void player_2_gen_stone::write_state(nlohmann::json& out) const {
    out["tileBank"] = cells_state(*tileBank);
    nlohmann::json enemies = nlohmann::json::array();
    // A missing copy is written as null, so an entry's index in the output remains the enemy's
    // number.
    for (const auto& ref : list_Enemy) {
        if (const GameObject* o = ref.get(); o && !o->is_destroyed())
            enemies.push_back({o->position().x, o->position().y});
        else
            enemies.push_back(nullptr);
    }
    out["list_Enemy"] = std::move(enemies);
    KB_STATE_FIELDS(out, rows, cols, level, time_wait_gen_brick, ready_2_player, running_send_ready,
                    gen_brick_finish, running_gen_brick, gen_status, empty_file_2_status,
                    running_empty_file_2, gave_up, cells_changed, enemies_died, enemy_largest_step);
}

}  // namespace kb::battle

/*
 * Prepares player 1's side of a battle and sends the finished map to player 2. update() climbs one
 * ladder of requests: clear the old flag, poll for the "ok", empty the play files, generate. Each
 * rung is opened by a bool that the previous reply sets, so a failed reply leaves its rung to be
 * tried again. generate() fills tileBank, turns it into the text in content and starts the match
 * on this device before the map write is answered. From then on update() only pushes that write,
 * while the wait for player 2's first report keeps counting beside it all.
 */
#include "battle/match/real_round/player_1_gen_stone.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "battle/exchange/battle_link.h"
#include "battle/exchange/battle_requests.h"
#include "battle/match/battle_paths.h"
#include "battle/match/gameplay_multi.h"
#include "battle/match/map_cells.h"
#include "battle/match/real_round/player_1_2_action.h"
#include "battle/match/real_round/player_1_action.h"
#include "battle/match/real_round/player_1_brick.h"
#include "bomber/field_build.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"

namespace kb::battle {

namespace tile = bomber::tile;
namespace grid = bomber::grid;

// Rows are levels and columns are kinds: level 3 reads {3, 0, 1, 1, 1}, three of kind 0, none of
// kind 1 and one each of kinds 2, 3 and 4, six enemies in all.
const int player_1_gen_stone::enemy_table[9][5] = {
    {6, 0, 0, 0, 0}, {4, 1, 1, 0, 0}, {3, 0, 1, 1, 1}, {4, 1, 1, 1, 1}, {2, 2, 1, 2, 1},
    {2, 2, 2, 2, 2}, {2, 3, 2, 2, 2}, {2, 2, 2, 4, 2}, {3, 3, 3, 3, 3},
};

namespace {

/// The start corners' floor on player 1: never an enemy's cell.
constexpr std::string_view kCornerFloor = "nomove_offoffzz";

}  // namespace

void player_1_gen_stone::awake() {
    instances.make(this);
    bomber::RoundContext::make_current(this, token());
}

// Looked up afresh on each call, and null when either the object or its component is missing, so
// callers must test the result.
player_1_action* player_1_gen_stone::figure_1() const {
    return player_1 ? player_1->get<player_1_action>() : nullptr;
}

player_1_2_action* player_1_gen_stone::figure_2() const {
    return player_2 ? player_2->get<player_1_2_action>() : nullptr;
}

// tileBank is allocated together with this object, so the pointer alone cannot tell an ungenerated
// field from a real one; is_gen_brick decides.
bomber::TileBankRef player_1_gen_stone::field() const {
    // The figures and bombs know no field before the map is generated.
    return is_gen_brick ? tileBank : nullptr;
}

GamePlay_multi* player_1_gen_stone::match() const {
    return GamePlay_multi::instances.get();
}

bomber::RoundState* player_1_gen_stone::round() const {
    return match();
}

bomber::BomberFigure* player_1_gen_stone::player() const {
    return figure_1();
}

// The bomb values come from the match and the other three from the figure, so one group can be
// null while the other is set. The assignments below replace the whole struct, which is why they
// pass bom_max and bom_dai through again.
FigurePowers player_1_gen_stone::powers_of(bool first) const {
    FigurePowers powers;
    if (GamePlay_multi* m = match()) {
        powers.bom_max = first ? &m->player_1_bom_max : &m->player_2_bom_max;
        powers.bom_dai = first ? &m->player_1_bom_dai : &m->player_2_bom_dai;
    }
    if (first) {
        if (player_1_action* p1 = figure_1())
            powers = {&p1->speed, &p1->di_xuyen, &p1->di_xuyen_store, powers.bom_max, powers.bom_dai};
    } else if (player_1_2_action* p2 = figure_2()) {
        powers = {&p2->speed, &p2->di_xuyen, &p2->di_xuyen_store, powers.bom_max, powers.bom_dai};
    }
    return powers;
}

// The queue is a member of player 1's figure, so the pointer is good only as long as that figure
// lives.
Player1EventQueue* player_1_gen_stone::outbox() const {
    player_1_action* p1 = figure_1();
    return p1 ? &p1->events : nullptr;
}

void player_1_gen_stone::count_published_piece() {
    if (player_1_action* p1 = figure_1())
        ++p1->pieces_published;
}

void player_1_gen_stone::player_2_died() {
    if (player_1_action* p1 = figure_1())
        p1->player_2_die_status = true;
}

// Only the first report has an effect. It ends the time limit for this match through player_2_seen
// and for later ones through the session's multi_first_run.
void player_1_gen_stone::player_2_heard() {
    if (player_2_seen)
        return;
    player_2_seen = true;
    // A restart of this match waits for player 2 for as long as it takes.
    if (session::DontDestroy_manager* session = session::session_of(engine(), "player_1_gen_stone"))
        session->multi_first_run = false;
}

void player_1_gen_stone::wait_for_player_2() {
    if (player_2_seen || gave_up)
        return;
    const session::DontDestroy_manager* session = session::session_of(engine(), "player_1_gen_stone");
    if (!session || !session->multi_first_run)
        return;
    // Time is added up from the frames, whatever stage the handshake has reached; at exactly 10 s
    // the match still waits.
    time_wait_player_2 += delta_time();
    if (time_wait_player_2 <= kFirstMatchWait)
        return;
    // Set before the board is shown, and it also stops update(), so no further request is started
    // and this branch runs once.
    gave_up = true;
    // The same board and way back to the lobby as player 2's when it finds no player 1.
    if (GamePlay_multi* m = match())
        m->no_player_1 = true;
}

void player_1_gen_stone::start() {
    Engine& e = engine();
    session::DontDestroy_manager* session = session::session_of(e, "player_1_gen_stone");
    // A missing session or a level of 0 or less gives level 1.
    level = session && session->level_multi > 0 ? session->level_multi : 1;
    if (session)
        prefix_ = session->filename_multi;
    BattleLink::of(e).use_prefix(prefix_);
}

// The order of the tests is the protocol: each stage returns or falls through according to flags
// that the replies set.
void player_1_gen_stone::update() {
    wait_for_player_2();
    if (gave_up)
        return;
    if (is_gen_brick) {
        send_map();
        return;
    }
    Engine& e = engine();
    // An "ok" left from an earlier match must not count: the flag is emptied before it is read.
    if (!ready_cleared) {
        // The return below is taken even when the request has just been started, so no poll for
        // the "ok" goes out until a successful reply has set ready_cleared.
        if (clear_ready_.ready(e))
            clear_ready_.start(*this, requests::r10_clear_ready(prefix_), [this](const HttpResult& r) {
                if (r.ok)
                    ready_cleared = true;
            });
        return;
    }
    if (!ready_2_player && check_ready_.ready(e)) {
        running_check_ready =
            check_ready_.start(*this, requests::r6_check_ready(prefix_), [this](const HttpResult& r) {
                running_check_ready = false;
                // A failed reply, or a text that is not the ready text, changes nothing, and the
                // poll is repeated once the channel is ready again.
                if (r.ok && is_ready_text(r.text))
                    ready_2_player = true;
            });
    }
    // The play files are emptied only once player 2 is in this match, so nothing it wrote for an earlier
    // match survives and nothing of this one is lost.
    if (ready_2_player && !empty_4_file_already && empty_files_.ready(e)) {
        running_empty_4_file =
            empty_files_.start(*this, requests::r7_empty_play_files(prefix_), [this](const HttpResult& r) {
                running_empty_4_file = false;
                if (r.ok)
                    empty_4_file_already = true;
            });
    }
    if (ready_2_player && empty_4_file_already && !is_gen_brick)
        generate();
}

// Fills the bank row by row, both bounds included, so cell (c, r) has index r * (cols + 1) + c.
// place_enemies() turns such an index into a position with grid::getPos, so the two orders must
// agree.
void player_1_gen_stone::make_cells(Random& random) {
    Engine& e = engine();
    bomber::TileBank& bank = *tileBank;
    bank.clear();
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= cols; ++c) {
            std::string_view path, name;
            bool brick = false;
            // The first match wins: stone, then start corner, then the fixed bricks, then a one in
            // four chance. The random draw comes last in its condition and is made only for cells
            // nothing else decided, so reordering the tests changes the map a given random
            // sequence yields. The fixed bricks come in mirrored pairs: (1, 4) answers to (cols -
            // 1, rows - 4).
            if (stone_cell(c, r)) {
                path = path::stone;
                name = tile::stone;
            } else if (start_corner(c, r)) {
                path = path::floor;
                name = kCornerFloor;
            } else if ((c == 1 && r == 4) || (c == 4 && r == 1) || (c == 3 && r == 3) ||
                       (c == cols - 1 && r == rows - 4) || (c == cols - 4 && r == rows - 1) ||
                       (c == cols - 3 && r == rows - 3) || random.range(0, 4) == 1) {
                path = path::brick_player_1;
                name = tile::brick;
                brick = true;
            } else {
                path = path::floor;
                name = tile::empty;
            }
            GameObject* t = &make_cell(e, path, name, c, r, name == tile::stone || brick, group_brick.get());
            // Every cell that can change reacts to flames and to the figures.
            if (name != tile::stone && t->get<player_1_brick>() == nullptr)
                t->add<player_1_brick>();
            bank.push_back(t);
        }
    }
}

// Ten is an upper limit: when no plain brick is found the item drawn in that round is dropped.
// Kinds are drawn independently, so one may come up several times and another not at all.
void player_1_gen_stone::hide_items(Random& random) {
    static constexpr std::string_view kItems[5] = {"them_bom", "bom_dai", "di_nhanh", "them_mang",
                                                   "di_xuyen"};
    for (int n = 0; n < 10; ++n) {
        std::string_view item = kItems[random.range(0, 5)];
        const int i = bomber::find_cell(*tileBank, random, bomber::plain_brick);
        if (i >= 0)
            (*tileBank)[static_cast<std::size_t>(i)]->set_name(std::string(tile::hidden_prefix) +
                                                               std::string(item));
    }
}

void player_1_gen_stone::place_enemies(Random& random, MapText& map) {
    // Clamping keeps the index within the nine rows: level 12 becomes 9, reads row 8 and gives
    // three of each kind.
    const int* counts = enemy_table[std::clamp(level, 1, 9) - 1];
    int n = 0;
    for (int kind = 0; kind < 5; ++kind) {
        so_luong_enemy = counts[kind];
        for (int k = 0; k < so_luong_enemy; ++k) {
            const int i = bomber::find_cell(*tileBank, random, bomber::open_floor);
            if (i < 0)
                continue;
            const Vec3 p = grid::getPos(i);
            GameObject* enemy = engine().instantiate(path::enemy_player_1, p, 0.0f, group_enemy.get());
            if (enemy == nullptr)
                continue;
            // n grows only for enemies that were really created, so the last number in the name is
            // also the index in list_Enemy and in map.enemies. With level 2 and every enemy
            // placed, the names run from Enee_0_0 to Enee_0_3, then Enee_1_4 and Enee_2_5.
            enemy->set_name("Enee_" + std::to_string(kind) + "_" + std::to_string(n));
            ++n;
            list_Enemy.emplace_back(enemy);
            map.enemies.push_back({kind, static_cast<int>(p.x), static_cast<int>(p.y), true});
        }
    }
}

void player_1_gen_stone::generate() {
    Engine& e = engine();
    Random& random = e.random();
    group_brick = e.instantiate(path::container);
    if (GameObject* g = group_brick.get())
        g->set_name("group_brick_1");
    group_enemy = e.instantiate(path::container);
    if (GameObject* g = group_enemy.get())
        g->set_name("group_enemy_1");
    // The level is not clamped here: level 5 gives 1.5, and level 12 gives 2.2 although its enemy
    // counts stay those of level 9.
    enemy_speed = static_cast<float>(level) * 0.1f + 1.0f;

    make_cells(random);
    MapText map;
    map.level = level;
    map.cells.reserve(tileBank->size());
    // Must run before hide_items(): a brick renamed for its item no longer equals tile::brick and
    // would be written as empty floor. The special corner name is written as plain empty floor
    // too.
    for (const GameObject* t : *tileBank)
        map.cells.emplace_back(t->name() == tile::stone   ? tile::stone
                               : t->name() == tile::brick ? tile::brick
                                                          : tile::empty);
    hide_items(random);
    place_enemies(random, map);
    content = build_map_text(map);
    // From here field() hands out the bank, so the cells, items and enemies have to be in place
    // first.
    is_gen_brick = true;

    if (player_1_action* p1 = figure_1()) {
        p1->tileBank = tileBank;
        p1->list_Enemy = list_Enemy;
    } else {
        e.log().write("player_1_gen_stone: no player_1_action in the scene");
    }
    if (player_1_2_action* p2 = figure_2())
        p2->tileBank = tileBank;
    if (GamePlay_multi* m = match()) {
        m->start_game = true;
        m->gen_finish = true;
    }
    // Lets send_map() through; update() calls it again each frame until map_sent is set.
    map_wanted_ = true;
    send_map();
}

void player_1_gen_stone::send_map() {
    if (!map_wanted_ || map_sent || !send_map_.ready(engine()))
        return;
    send_map_.start(*this, requests::r8_send_map(prefix_, content), [this](const HttpResult& r) {
        // A write that never reached the server is sent again, and so is one the server answered with a
        // failure status (a full store): nothing was written. One whose reply went missing may have been
        // written already and read by player 2, so it is not repeated (a second map would wait for the
        // next match).
        const bool not_connected =
            !r.ok && r.status == 0 &&
            (r.error.find("connect") != std::string::npos || r.error.find("resolve") != std::string::npos);
        const bool refused = !r.ok && r.status >= 400;
        // A reply with status 503 leaves map_sent false and the write goes out again; status 0
        // with an error that mentions neither "connect" nor "resolve" sets it, although delivery
        // is unknown.
        if (!not_connected && !refused)
            map_sent = true;
        if (!r.ok)
            engine().log().write("player_1_gen_stone: the map write failed: " + r.error);
    });
}

void player_1_gen_stone::write_state(nlohmann::json& out) const {
    out["tileBank"] = cells_state(*tileBank);
    // An enemy that is gone is written as null instead of being left out, so the positions still
    // match list_Enemy.
    nlohmann::json enemies = nlohmann::json::array();
    for (const auto& ref : list_Enemy) {
        if (const GameObject* o = ref.get())
            enemies.push_back(o->name());
        else
            enemies.push_back(nullptr);
    }
    out["list_Enemy"] = std::move(enemies);
    KB_STATE_FIELDS(out, rows, cols, level, content, enemy_speed, so_luong_enemy, ready_cleared,
                    ready_2_player, running_check_ready, empty_4_file_already, running_empty_4_file,
                    is_gen_brick, map_sent, player_2_seen, time_wait_player_2, gave_up);
}

}  // namespace kb::battle

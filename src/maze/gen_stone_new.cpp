#include "maze/gen_stone_new.h"

#include <nlohmann/json.hpp>

#include "bomber/bomber_art.h"
#include "bomber/tile_names.h"
#include "maze/gameplay_manager.h"
#include "maze/maze_art.h"
#include "maze/player_action.h"
#include "maze/player_action_new.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"
#include "session/stored_keys.h"

namespace kb::maze {

using bomber::FieldBuild;
using bomber::FieldConfig;
using bomber::TileKind;

void gen_stone_new::awake() {
    _MakeInstance();
    RoundContext::make_current(this, token());
    // The sheet names must be set before start(), whose picture callback uses them on the tiles.
    allsSprites = std::string(bomber::art::main_sheet);
    block_stone = std::string(art::block_stone);
    block_fruit = std::string(art::block_fruit);
}

bomber::RoundState* gen_stone_new::round() const {
    return GamePlay_manager::instances.get();
}

// Prefers the new-mode player, in the same order as the maze controls, so input and round context
// act on the same figure.
bomber::BomberFigure* gen_stone_new::player() const {
    if (player_action_new* p = player_action_new::instances.get())
        return p;
    return player_action::instances.get();
}

bool gen_stone_new::pillars_hidden() const {
    const GamePlay_manager* m = GamePlay_manager::instances.get();
    // Without a manager the pillars count as shown.
    return m != nullptr && m->hide_border;
}

void gen_stone_new::start() {
    Enemy_spawn = {enemy0, enemy1, enemy2, enemy3, enemy4};
    session::DontDestroy_manager* session = session::session_of(engine(), "gen_stone_new");
    const int level = session ? session->level : 1;
    const bool full_mode = session && session->full_mode == 1;
    const GamePlay_manager* manager = GamePlay_manager::instances.get();
    const bool new_mode = manager != nullptr && manager->mode == MazeMode::fresh;
    enemy_speed = FieldBuild::enemy_speed_of(level);

    fruit_start = engine().random().range(0, art::fruit_count);
    int next_fruit = fruit_start;
    FieldConfig config;
    config.level_source = [level] { return level; };
    config.stone = stone;
    config.brick = brick;
    config.brick_off = brick_off;
    config.enemies = {enemy0, enemy1, enemy2, enemy3, enemy4};
    config.pillars_shown = full_mode;
    config.power_ups = full_mode;
    if (new_mode) {
        // The new mode breaks only plain bricks, and only where a loop encloses them, and no loop can
        // enclose a cell beside the ring. So it hides no power-up and no gate (it has none), keeps the
        // cells beside the ring free of bricks, with the pillars up the third columns from each side too
        // (loops between pillars are long), and starts no enemy sealed off from the player.
        config.power_ups = false;
        config.gate = false;
        config.brick_free = [full_mode](int c, int r) {
            const bool beside_ring = r == 1 || r == rows - 1 || c == 1 || c == cols - 1;
            return beside_ring || (full_mode && (c == 3 || c == cols - 3));
        };
        config.enemies_join_start = true;
    }
    config.picture = [&](GameObject& tile, TileKind kind, int) {
        if (kind == TileKind::ring || kind == TileKind::pillar) {
            tile.add_sprite(block_stone, art::trail_wall_picture);
        } else if (kind == TileKind::brick || kind == TileKind::reserved) {
            tile.add_sprite(block_fruit, next_fruit);
            next_fruit = (next_fruit + 1) % art::fruit_count;
        }
    };
    const int created = FieldBuild(engine(), config, *tileBank).run(EnemyBank);
    so_luong_enemy = FieldBuild::enemy_table[FieldBuild::level_row(level)][4];

    if (bomber::BomberFigure* p = player()) {
        p->tileBank = tileBank;
        // Only the enemies that exist are counted, so a field too full for all of them can still be won.
        p->enemy_remain = created;
    } else {
        engine().log().write("gen_stone_new: no maze player in the scene");
    }
}

void gen_stone_new::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols);
    FieldBuild::write_state(out, *tileBank, EnemyBank, true);
    KB_STATE_FIELDS(out, Enemy_spawn, enemy_speed, stone, brick, brick_off, enemy0, enemy1, enemy2, enemy3,
                    enemy4, allsSprites, block_stone, block_fruit, so_luong_enemy, fruit_start);
}

}  // namespace kb::maze

#include "bomber/bomber_gen_stone.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "bomber/bomber_play_new.h"
#include "bomber/bomber_templates.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"

namespace kb::bomber {

const int bomber_gen_stone::enemy_table[21][5] = {
    {6, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {4, 2, 0, 0, 0}, {4, 1, 1, 0, 0}, {3, 1, 1, 1, 0}, {3, 1, 1, 0, 1},
    {3, 0, 1, 1, 1}, {3, 1, 1, 1, 1}, {4, 1, 1, 1, 1}, {3, 2, 1, 1, 1}, {3, 1, 1, 2, 1}, {2, 2, 1, 2, 1},
    {2, 1, 2, 1, 2}, {1, 1, 2, 2, 2}, {2, 1, 2, 2, 2}, {2, 2, 2, 2, 2}, {2, 3, 2, 2, 2}, {4, 2, 2, 2, 2},
    {2, 2, 4, 2, 2}, {2, 2, 2, 4, 2}, {3, 3, 3, 3, 3},
};

void bomber_gen_stone::awake() {
    _MakeInstance();
}

int bomber_gen_stone::level_row(int level_bomb) {
    return std::clamp(level_bomb - 1, 0, 20);
}

GameObject* bomber_gen_stone::make_tile(const std::string& path, std::string_view name, bool shown, int index,
                                        GameObject* parent) {
    GameObject* t = engine().instantiate(path, parent);
    if (t == nullptr)
        t = &engine().create_object(std::string(name), parent);
    t->set_name(std::string(name));
    Vec3 p = getPos(index);
    t->set_position(p);
    t->set_active(shown);
    return t;
}

void bomber_gen_stone::start() {
    Enemy_spawn = {enemy0, enemy1, enemy2, enemy3, enemy4};
    session::DontDestroy_manager* session = session::session_of(engine(), "bomber_gen_stone");
    const int level_bomb = session ? session->level_bomb : 1;
    enemy_speed = static_cast<float>(1 + level_bomb / 100);

    GameObject* group = engine().find("group_brick");
    if (group == nullptr)
        engine().log().write("bomber_gen_stone: no scene object group_brick; tiles become roots");

    TileBank& bank = *tileBank;
    bank.clear();
    bank.reserve(grid::cell_count);
    Random& random = engine().random();
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= cols; ++c) {
            const int i = grid::index(c, r);
            GameObject* t = nullptr;
            if (r == 0 || r == rows || c == 0 || c == cols || (r % 2 == 0 && c % 2 == 0)) {
                t = make_tile(stone, tile::stone, true, i, group);
            } else if ((r == 4 && c == 1) || (r == 1 && c == 4) || (r == 3 && c == 3)) {
                t = make_tile(std::string(path::brick), tile::brick, true, i, group);
            } else if (r + c < 6) {
                t = make_tile(brick_off, tile::reserved, true, i, group);
            } else if (random.range(0, 4) == 1) {
                t = make_tile(std::string(path::brick), tile::brick, true, i, group);
            } else {
                t = make_tile(brick_off, tile::empty, false, i, group);
            }
            bank.push_back(t);
        }
    }

    gen_reward();
    gen_gate();
    const int created = gen_enemy(level_bomb);

    // Release the start corner: the seven non-pillar cells of rows and columns 1 to 3.
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            GameObject* t = bank[static_cast<std::size_t>(grid::index(c, r))];
            if (t->name() == tile::reserved) {
                t->set_name(std::string(tile::empty));
                t->set_active(false);
            }
        }
    }

    if (bomber_play_new* player = bomber_play_new::instances.get()) {
        player->tileBank = tileBank;
        // Only the enemies that exist are counted, so a field too full for all of them can still be won.
        player->enemy_remain = created;
    } else {
        engine().log().write("bomber_gen_stone: no bomber_play_new in the scene");
    }
    if (session)
        session->run_inter_status = true;
}

int bomber_gen_stone::find_cell(const std::function<bool(const GameObject&)>& test) {
    const TileBank& bank = *tileBank;
    const int s = engine().random().range(18, grid::last_row_start);
    for (int i = s; i < grid::last_row_start; ++i) {
        if (test(*bank[static_cast<std::size_t>(i)]))
            return i;
    }
    for (int i = s; i >= grid::stride; --i) {
        if (test(*bank[static_cast<std::size_t>(i)]))
            return i;
    }
    return -1;
}

namespace {

bool plain_brick(const GameObject& t) {
    return t.active_self() && t.name() == tile::brick;
}

}  // namespace

void bomber_gen_stone::gen_reward() {
    for (int n = 0; n < 10; ++n) {
        std::string_view word = tile::item_words[engine().random().range(0, 5)];
        const int i = find_cell(plain_brick);
        if (i < 0)
            continue;
        (*tileBank)[static_cast<std::size_t>(i)]->set_name(std::string(tile::hidden_prefix) +
                                                           std::string(word));
    }
}

void bomber_gen_stone::gen_gate() {
    const int i = find_cell(plain_brick);
    if (i >= 0)
        (*tileBank)[static_cast<std::size_t>(i)]->set_name(std::string(tile::gate));
}

int bomber_gen_stone::gen_enemy(int level_bomb) {
    const int* counts = enemy_table[level_row(level_bomb)];
    int created = 0;
    for (int k = 0; k < 5; ++k) {
        for (int n = 0; n < counts[k]; ++n) {
            const int i =
                find_cell([](const GameObject& t) { return !t.active_self() && t.name() == tile::empty; });
            if (i < 0)
                continue;
            GameObject* e = engine().instantiate(Enemy_spawn[static_cast<std::size_t>(k)]);
            if (e == nullptr)
                continue;
            e->set_position(getPos(i));
            EnemyBank.emplace_back(e);
            ++created;
        }
    }
    return created;
}

void bomber_gen_stone::write_state(nlohmann::json& out) const {
    out["rows"] = rows;
    out["cols"] = cols;
    nlohmann::json tiles = nlohmann::json::array();
    for (const GameObject* t : *tileBank)
        tiles.push_back({{"name", t->name()}, {"shown", t->active_self()}});
    out["tileBank"] = std::move(tiles);
    nlohmann::json enemies = nlohmann::json::array();
    for (const auto& e : EnemyBank) {
        if (const GameObject* o = e.get())
            enemies.push_back(o->name());
        else
            enemies.push_back(nullptr);
    }
    out["EnemyBank"] = std::move(enemies);
    out["Enemy_spawn"] = Enemy_spawn;
    out["stone"] = stone;
    out["brick_off"] = brick_off;
    out["enemy0"] = enemy0;
    out["enemy1"] = enemy1;
    out["enemy2"] = enemy2;
    out["enemy3"] = enemy3;
    out["enemy4"] = enemy4;
    out["enemy_speed"] = enemy_speed;
}

}  // namespace kb::bomber

/*
 * Builds a bomber field as one tile object per cell, whose name and shown flag together say what
 * the cell is. `run` makes the tiles in index order, hides power-ups and the gate by renaming
 * bricks, puts enemies on hidden empty tiles and frees the start corner last. These later steps
 * pick their cells from the shared tile bank through `find_cell`, so each step limits what the
 * next can still choose. The random draws come from the engine's generator, so adding or
 * reordering a draw changes the rest of the field.
 */
#include "bomber/field_build.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "bomber/tile_names.h"
#include "platform/core/engine.h"

namespace kb::bomber {

// Row 3, for level 4, gives four enemies of kind 0 and one each of kinds 1 and 2. The row totals
// rise from 6 to 15.
const int FieldBuild::enemy_table[21][5] = {
    {6, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {4, 2, 0, 0, 0}, {4, 1, 1, 0, 0}, {3, 1, 1, 1, 0}, {3, 1, 1, 0, 1},
    {3, 0, 1, 1, 1}, {3, 1, 1, 1, 1}, {4, 1, 1, 1, 1}, {3, 2, 1, 1, 1}, {3, 1, 1, 2, 1}, {2, 2, 1, 2, 1},
    {2, 1, 2, 1, 2}, {1, 1, 2, 2, 2}, {2, 1, 2, 2, 2}, {2, 2, 2, 2, 2}, {2, 3, 2, 2, 2}, {4, 2, 2, 2, 2},
    {2, 2, 4, 2, 2}, {2, 2, 2, 4, 2}, {3, 3, 3, 3, 3},
};

int FieldBuild::level_row(int level) {
    return std::clamp(level - 1, 0, 20);
}

// The division is between integers, so the factor moves in whole steps: level 99 gives 1, level
// 100 gives 2 and level 250 gives 3.
float FieldBuild::enemy_speed_of(int level) {
    return static_cast<float>(1 + level / 100);
}

FieldBuild::FieldBuild(Engine& engine, const FieldConfig& config, TileBank& bank)
    : engine_(engine), config_(config), bank_(bank) {}

// A template that can't be instantiated is replaced by a bare object, so the bank still gets a
// usable tile for the cell and its indices don't shift.
GameObject* FieldBuild::make_tile(const std::string& path, std::string_view name, bool shown, int index,
                                  TileKind kind, GameObject* parent) {
    GameObject* t = engine_.instantiate(path, parent);
    if (t == nullptr)
        t = &engine_.create_object(std::string(name), parent);
    t->set_name(std::string(name));
    t->set_position(grid::getPos(index));
    t->set_active(shown);
    // The hook runs before power-ups and the gate are hidden, so the picture it sets can't depend
    // on what a brick will hold.
    if (config_.picture)
        config_.picture(*t, kind, index);
    return t;
}

void FieldBuild::make_tiles() {
    GameObject* parent = nullptr;
    if (!config_.parent.empty()) {
        parent = engine_.find(config_.parent);
        if (parent == nullptr)
            engine_.log().write(std::string("field build: no scene object ")
                                    .append(config_.parent)
                                    .append("; tiles become roots"));
    }
    bank_.clear();
    bank_.reserve(grid::cell_count);
    // A cell that reaches the random-brick test takes exactly one draw, because the draw stands to
    // the left of `brick_free` in the condition. Swapping the two would skip draws at brick-free
    // cells and change the cells after them.
    Random& random = engine_.random();
    auto brick_free = [this](int c, int r) { return config_.brick_free && config_.brick_free(c, r); };
    for (int r = 0; r <= grid::rows; ++r) {
        for (int c = 0; c <= grid::cols; ++c) {
            const int i = grid::index(c, r);
            GameObject* t = nullptr;
            // The order of the branches matters: cell (2, 2) also has r + c < 6, but the pillar
            // test catches it first, and (4, 1) and (1, 4) must be taken as closing cells before
            // the corner test would claim them.
            if (r == 0 || r == grid::rows || c == 0 || c == grid::cols) {
                t = make_tile(config_.stone, tile::stone, true, i, TileKind::ring, parent);
            } else if (r % 2 == 0 && c % 2 == 0) {
                t = make_tile(config_.stone, tile::stone, config_.pillars_shown, i, TileKind::pillar, parent);
            } else if ((r == 4 && c == 1) || (r == 1 && c == 4) || (r == 3 && c == 3)) {
                if (brick_free(c, r))
                    t = make_tile(config_.brick_off, tile::reserved, true, i, TileKind::reserved, parent);
                else
                    t = make_tile(config_.brick, tile::brick, true, i, TileKind::brick, parent);
            } else if (r + c < 6) {
                t = make_tile(config_.brick_off, tile::reserved, true, i, TileKind::reserved, parent);
            } else if (random.range(0, 4) == 1 && !brick_free(c, r)) {
                t = make_tile(config_.brick, tile::brick, true, i, TileKind::brick, parent);
            } else {
                t = make_tile(config_.brick_off, tile::empty, false, i, TileKind::empty, parent);
            }
            // Tiles go in row by row, so a tile's place in the bank must equal its `grid::index`;
            // `release_corner` and `gen_enemy` look cells up that way.
            bank_.push_back(t);
        }
    }
}

void FieldBuild::release_corner() {
    // The seven non-pillar cells of rows and columns 1 to 3, and the corner-closing cells reserved in
    // place of their bricks.
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c) {
            GameObject* t = bank_[static_cast<std::size_t>(grid::index(c, r))];
            // The test is on the name, so a closing brick stays in place, also when it has been
            // renamed to hide a power-up or the gate.
            if (t->name() == tile::reserved) {
                t->set_name(std::string(tile::empty));
                t->set_active(false);
            }
        }
    }
}

int FieldBuild::level() const {
    return config_.level_source ? config_.level_source() : 1;
}

// Power-ups go before the gate: a brick that took one is no longer plain, so the gate can't
// overwrite it. If they use up the plain bricks, the round gets no gate.
int FieldBuild::run(std::vector<Ref<GameObject>>& enemy_bank) {
    const int lvl = level();
    make_tiles();
    if (config_.power_ups)
        gen_reward();
    if (config_.gate)
        gen_gate();
    const int created = gen_enemy(lvl, enemy_bank);
    // The corner stays reserved during the searches, so nothing is ever placed in it.
    release_corner();
    return created;
}

// Costs one draw per call, whatever the result. The choice isn't even: a passing cell is found
// from its own index and from each failing start just below it, so cells after a long run of
// failing tiles come up more often.
int find_cell(const TileBank& bank, Random& random, const std::function<bool(const GameObject&)>& test) {
    const int s = random.range(grid::stride + 1, grid::last_row_start);
    const int end = std::min<int>(grid::last_row_start, static_cast<int>(bank.size()));
    for (int i = s; i < end; ++i) {
        if (test(*bank[static_cast<std::size_t>(i)]))
            return i;
    }
    // With a start of 100, the first loop tried 100 to 169 and this one tries 100 down to 17. For
    // an empty bank it would begin at -1, so it doesn't run and the result is -1.
    for (int i = std::min(s, end - 1); i >= grid::stride; --i) {
        if (test(*bank[static_cast<std::size_t>(i)]))
            return i;
    }
    return -1;
}

std::array<bool, grid::cell_count> joined_to_corner(const TileBank& bank) {
    // Floor and the start corner's reserved cells pass; every shown tile stops.
    return grid::flood([](auto&& visit) { visit(1, 1); },
                       [&bank](int c, int r) {
                           const GameObject* t = tile_at(bank, c, r);
                           return t != nullptr && (!t->active_self() || t->name() == tile::reserved);
                       });
}

bool plain_brick(const GameObject& tile) {
    return tile.active_self() && tile.name() == tile::brick;
}

// The name is tested as well as the flag because a hidden pillar keeps the stone's name:
// `joined_to_corner` passes through it, but no enemy starts on it.
bool open_floor(const GameObject& tile) {
    return !tile.active_self() && tile.name() == tile::empty;
}

void FieldBuild::gen_reward() {
    for (int n = 0; n < 10; ++n) {
        std::string_view word = tile::item_words[engine_.random().range(0, 5)];
        const int i = find_cell(bank_, engine_.random(), plain_brick);
        // A failed search gives up this power-up only, so fewer than ten may be hidden.
        if (i < 0)
            continue;
        bank_[static_cast<std::size_t>(i)]->set_name(std::string(tile::hidden_prefix) + std::string(word));
    }
}

void FieldBuild::gen_gate() {
    const int i = find_cell(bank_, engine_.random(), plain_brick);
    if (i >= 0)
        bank_[static_cast<std::size_t>(i)]->set_name(std::string(tile::gate));
}

int FieldBuild::gen_enemy(int level, std::vector<Ref<GameObject>>& enemy_bank) {
    const int* counts = enemy_table[level_row(level)];
    std::array<bool, grid::cell_count> joined;
    joined.fill(true);
    // Needs at least one corner-closing cell listed in `brick_free`. With the three closing bricks
    // standing, the fill never leaves the reserved corner, whose tiles aren't open floor, and no
    // enemy is placed.
    if (config_.enemies_join_start)
        joined = joined_to_corner(bank_);
    auto start_cell = [&joined](const GameObject& tile) {
        const Vec3 p = tile.position();
        const int c = static_cast<int>(p.x), r = static_cast<int>(p.y);
        // `on_field` must come before the lookup, since it keeps the index inside `joined`.
        // Placing an enemy doesn't change its tile, so two enemies may start on the same cell.
        return open_floor(tile) && grid::on_field(c, r) &&
               joined[static_cast<std::size_t>(grid::index(c, r))];
    };
    int created = 0;
    for (int k = 0; k < 5; ++k) {
        for (int n = 0; n < counts[k]; ++n) {
            const int i = find_cell(bank_, engine_.random(), start_cell);
            if (i < 0)
                continue;
            GameObject* e = engine_.instantiate(config_.enemies[static_cast<std::size_t>(k)]);
            // A missing enemy template is skipped after its cell was drawn, so the returned number
            // can be lower than the table's total.
            if (e == nullptr)
                continue;
            e->set_position(grid::getPos(i));
            enemy_bank.emplace_back(e);
            ++created;
        }
    }
    return created;
}

void FieldBuild::write_state(nlohmann::json& out, const TileBank& bank,
                             const std::vector<Ref<GameObject>>& enemy_bank, bool pictures) {
    nlohmann::json tiles = nlohmann::json::array();
    for (const GameObject* t : bank) {
        nlohmann::json entry = {{"name", t->name()}, {"shown", t->active_self()}};
        if (pictures) {
            const SpriteRenderer* s = t->sprite();
            entry["sprite"] = s ? nlohmann::json{s->sheet, s->index} : nlohmann::json(nullptr);
        }
        tiles.push_back(std::move(entry));
    }
    out["tileBank"] = std::move(tiles);
    nlohmann::json enemies = nlohmann::json::array();
    for (const auto& e : enemy_bank) {
        // An enemy that is gone leaves a null in its place, so the others keep their positions in
        // the array.
        if (const GameObject* o = e.get())
            enemies.push_back(o->name());
        else
            enemies.push_back(nullptr);
    }
    out["EnemyBank"] = std::move(enemies);
}

}  // namespace kb::bomber

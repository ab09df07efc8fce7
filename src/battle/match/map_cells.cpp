/*
 * Works out the fixed layout of a battle map from column and row alone, and makes and lists its
 * cell objects. The corner test builds on the stone test, and the timed guard on the corner test.
 */
#include "battle/match/map_cells.h"

#include <string>

#include <nlohmann/json.hpp>

#include "bomber/grid.h"
#include "platform/core/engine.h"

namespace kb::battle {

namespace grid = bomber::grid;

bool stone_cell(int c, int r) {
    return r == 0 || r == grid::rows || c == 0 || c == grid::cols || (r % 2 == 0 && c % 2 == 0);
}

bool start_corner(int c, int r) {
    using bomber::grid::cols;
    using bomber::grid::rows;
    // Cell (3, 3) is left out because its sum is 6, and (2, 2) because it is stone; (3, 2)
    // belongs. The far corner mirrors this.
    return !stone_cell(c, r) &&
           ((c <= 3 && r <= 3 && c + r < 6) || (c >= cols - 3 && r >= rows - 3 && c + r > rows + cols - 6));
}

bool kept_out_of_corner(bool pass_brick, float seconds, int c, int r) {
    return pass_brick && seconds < kStartCornerGuard && start_corner(c, r);
}

GameObject& make_cell(Engine& engine, std::string_view path, std::string_view name, int c, int r, bool shown,
                      GameObject* parent) {
    GameObject* t = engine.instantiate(path, parent);
    if (t == nullptr)
        t = &engine.create_object(std::string(name), parent);
    // The name is what marks a cell's kind to the walking code, so it replaces the template's own.
    t->set_name(std::string(name));
    t->set_position(grid::getPos(grid::index(c, r)));
    t->set_active(shown);
    return *t;
}

nlohmann::json cells_state(const bomber::TileBank& bank) {
    nlohmann::json tiles = nlohmann::json::array();
    for (const GameObject* t : bank)
        tiles.push_back({{"name", t->name()}, {"shown", t->active_self()}});
    return tiles;
}

}  // namespace kb::battle

#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "bomber/grid.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::battle {

/// True for the cells that are stone on every battle map: the ring and the cells whose column and row are
/// both even.
bool stone_cell(int c, int r);

/// A cell of a battle map: a copy of the template at `path` (a plain object when there is none) named
/// `name`, at column `c`, row `r`, shown or not, under `parent`.
GameObject& make_cell(Engine& engine, std::string_view path, std::string_view name, int c, int r, bool shown,
                      GameObject* parent);

/// A map's cells for a `state` dump: name and shown flag of each, in index order.
nlohmann::json cells_state(const bomber::TileBank& bank);

}  // namespace kb::battle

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

/// True for the floor cells of the two start corners (player 1's at the bottom left, player 2's at the top
/// right), which never hold a brick or an enemy at the start.
bool start_corner(int c, int r);

/// Seconds from the start of play in which the enemy kind that passes bricks keeps out of the start
/// corners, so a player who has not moved yet is not caught where it appeared.
inline constexpr float kStartCornerGuard = 5.0f;
/// True when an enemy that passes bricks or not (`pass_brick`), `seconds` after it appeared at the start
/// of play, must keep out of cell (c, r) for the start corners' guard.
bool kept_out_of_corner(bool pass_brick, float seconds, int c, int r);

/// A cell of a battle map: a copy of the template at `path` (a plain object when there is none) named
/// `name`, at column `c`, row `r`, shown or not, under `parent`.
GameObject& make_cell(Engine& engine, std::string_view path, std::string_view name, int c, int r, bool shown,
                      GameObject* parent);

/// A map's cells for a `state` dump: name and shown flag of each, in index order.
nlohmann::json cells_state(const bomber::TileBank& bank);

}  // namespace kb::battle

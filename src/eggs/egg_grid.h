#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace kb {
class GameObject;
}

namespace kb::eggs {

/// The hexagonal egg grid shared by both egg games: 13 rows of 15 columns stored in a square array, each
/// row using every other column. Row 0 is the bottom row (world y 6), row 12 the top (world y 27.6).
///
/// Searches and snapping work in grid coordinates (x, v): x is the column and v = 2 row + 6, so that
/// v = (world y - 6) / y_space + 6.
namespace grid {

inline constexpr int rows = 13;
inline constexpr int cols = 15;
inline constexpr int cell_count = rows * cols;
inline constexpr float y_space = 0.9f;
inline constexpr Vec2 shooting_position{7.0f, 5.0f};
inline constexpr Vec2 pre_shooting_position{2.0f, 4.0f};
/// Marks a visited tile while a search runs.
inline constexpr const char* kVisited = "9";
/// Answer of a lookup that finds no shown tile.
inline constexpr const char* kNone = "-1";

using TileBank = std::vector<GameObject*>;

/// World y of row `r`.
float row_y(int r);
/// The vertical grid coordinate v of a world y.
double v_of_world_y(double world_y);
/// World y of a vertical grid coordinate.
double world_y_of_v(double v);
/// Index of the cell at (x, v): x + (v - 6) cols / 2, rounded half to even. May lie outside the grid.
int index_of(double x, double v);
/// The tile at (x, v), or null when the index lies outside the tile list.
GameObject* tile_at(const TileBank& bank, double x, double v);
/// (column, v) of a cell index.
Vec2 cell_of_index(int index);

/// A cell holds an egg exactly when its tile is shown.
bool is_shown(const GameObject* tile);
/// The colour 0..7 that the first character of `name` spells, or -1.
int colour_of(const std::string& name);
/// Gives the tile `colour` as its name and its picture from `sheet`.
void paint(GameObject& tile, int colour, const std::string& sheet);
/// Sets only the picture (colour from the tile's current name).
void repaint(GameObject& tile, const std::string& sheet);
/// Moves the egg of tile `from` (its name and picture) to tile `to`, showing `to` and hiding `from`.
void move_egg(GameObject& from, GameObject& to);

/// True when any tile of row 0 is shown (the game is lost).
bool bottom_row_occupied(const TileBank& bank);
/// True when any tile of row `r` is shown.
bool row_occupied(const TileBank& bank, int r);

/// Visits, breadth first, every shown tile connected through neighbours to a shown tile of row
/// `ceiling_row`, marking each visited tile "9" and keeping its colour name in `saved`. `ceiling_row`
/// outside 0..12 seeds nothing. Returns, per cell index, whether it was visited.
std::array<bool, cell_count> mark_hanging(TileBank& bank, int ceiling_row,
                                          std::array<std::string, cell_count>& saved);

/// Matching from the tile at `start` (already shown): breadth first over tiles whose name begins with
/// `colour`, each member named "9" as it joins. Returns the member indices, `start` first. The caller
/// writes the colour back.
std::vector<int> flood_members(TileBank& bank, int start, char colour);

/// The lattice parity (row + column) mod 2 of a cell index.
inline int parity_of_index(int index) {
    return ((index / cols) + (index % cols)) % 2;
}

/// The free cell (hidden tile) of the given lattice parity nearest in world distance to the point
/// (x, v); ties go to the lower index. -1 when every such cell is taken.
int nearest_free_cell(const TileBank& bank, double x, double v, int parity);

}  // namespace grid
}  // namespace kb::eggs

#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "bomber/grid.h"
#include "platform/core/life_token.h"

namespace kb {
class Engine;
class GameObject;
class Random;
}  // namespace kb

namespace kb::bomber {

/// A random cell of `bank` whose tile passes `test`: start in 18..169, walk up to 169, then down to 17; -1
/// when none passes. Power-ups, the gate and enemies find their cells this way.
int find_cell(const TileBank& bank, Random& random, const std::function<bool(const GameObject&)>& test);
/// For each cell of `bank`, whether it is joined to the start cell (1, 1) over hidden floor and reserved
/// start-corner cells, four neighbours at a time.
std::array<bool, grid::cell_count> joined_to_corner(const TileBank& bank);
/// A shown plain brick: where a power-up or the gate can hide.
bool plain_brick(const GameObject& tile);
/// Hidden empty floor: where an enemy can start.
bool open_floor(const GameObject& tile);

/// What a tile was made as, for the picture hook.
enum class TileKind {
    ring,      ///< a stone of the outer ring
    pillar,    ///< an inner stone pillar (row and column both even)
    brick,     ///< a brick (the three corner-closing bricks and the random ones)
    reserved,  ///< a start-corner cell, reserved during the build
    empty,     ///< empty floor
};

/// How a bomber game's generator builds its field. The build itself is the same for every game.
struct FieldConfig {
    /// The level whose enemies are placed; also gives the enemy speed factor 1 + level div 100.
    std::function<int()> level_source;
    /// Name of the scene object the tiles are placed under; empty: the tiles are roots.
    std::string parent;
    /// Templates (resource paths) of the three tile kinds and of the enemies of kinds 0 to 4.
    std::string stone, brick, brick_off;
    std::array<std::string, 5> enemies;
    /// False: the inner pillars are made hidden (free floor that keeps the stone's name).
    bool pillars_shown = true;
    /// False: no power-up is hidden under a brick (the gate still is).
    bool power_ups = true;
    /// False: no gate is hidden either.
    bool gate = true;
    /// The cells (column, row) that hold no brick: one that would be a random brick is empty floor (its
    /// draw is still made, so every other cell comes out as it would), and a corner-closing brick is a
    /// start-corner cell, freed with the corner. None: bricks stand wherever they fall.
    std::function<bool(int c, int r)> brick_free;
    /// True: an enemy starts only on floor joined to the start corner over floor, never sealed off.
    bool enemies_join_start = false;
    /// Gives a new tile its picture, in index order; none: the template's own.
    std::function<void(GameObject& tile, TileKind kind, int index)> picture;
};

/// The field build shared by the bomber generators: the stone ring and pillars, the three bricks that
/// close the start corner, random bricks (one cell in four), ten power-ups and the gate hidden under
/// bricks, the level's enemies on empty floor, then the start corner released.
class FieldBuild {
  public:
    /// Enemies of each kind (0 to 4) for levels 1 to 21; higher levels use the last row.
    static const int enemy_table[21][5];
    /// The row of `enemy_table` for a level (levels below 1 use the first, above 21 the last).
    static int level_row(int level);
    /// The enemy speed factor of a level: 1 + level div 100.
    static float enemy_speed_of(int level);

    /// Builds into `bank` (emptied first); `config` and `bank` must outlive the builder.
    FieldBuild(Engine& engine, const FieldConfig& config, TileBank& bank);

    /// The level of the configuration's source (1 without one).
    int level() const;
    /// The whole build at that level. Each created enemy is appended to `enemy_bank`; returns their number.
    int run(std::vector<Ref<GameObject>>& enemy_bank);

    /// Hides ten power-ups under plain bricks (a word may be drawn twice; each brick takes one).
    void gen_reward();
    /// Hides the gate under a plain brick.
    void gen_gate();
    /// Places the level's enemies on empty floor; returns how many were created.
    int gen_enemy(int level, std::vector<Ref<GameObject>>& enemy_bank);

    /// Writes the field (each tile's name and shown flag, with `pictures` its sheet and picture too) under
    /// "tileBank" and the enemies' names (null for one gone) under "EnemyBank".
    static void write_state(nlohmann::json& out, const TileBank& bank,
                            const std::vector<Ref<GameObject>>& enemy_bank, bool pictures);

  private:
    GameObject* make_tile(const std::string& path, std::string_view name, bool shown, int index,
                          TileKind kind, GameObject* parent);
    void make_tiles();
    void release_corner();

    Engine& engine_;
    const FieldConfig& config_;
    TileBank& bank_;
};

}  // namespace kb::bomber

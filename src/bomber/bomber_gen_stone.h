#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"

namespace kb::bomber {

/// The field generator of a bomber round: when it starts it builds the 17 x 11 field in one pass (stone
/// ring and pillars, the free start corner, random bricks, ten hidden power-ups, the hidden gate) and
/// places the level's enemies, then hands the field to the bomber.
class bomber_gen_stone : public Behaviour {
  public:
    /// The generator of the running round; the bomber, bombs, bricks and enemies take the field from it.
    static inline Instances<bomber_gen_stone> instances;
    static constexpr int rows = grid::rows;
    static constexpr int cols = grid::cols;

    /// Enemies of each kind (0 to 4) for levels 1 to 21; higher levels use the last row.
    static const int enemy_table[21][5];

    std::string_view class_name() const override { return "bomber_gen_stone"; }
    /// Registers the instance.
    void awake() override;
    /// Builds the field (once).
    void start() override;
    void write_state(nlohmann::json& out) const override;

    // Fields.
    /// The field: one tile per cell in index order, shared by reference with every reader.
    TileBankRef tileBank = std::make_shared<TileBank>();
    /// Every enemy the build placed, in creation order.
    std::vector<Ref<GameObject>> EnemyBank;
    /// The enemy templates of the five kinds, in kind order.
    std::vector<std::string> Enemy_spawn;
    /// Templates (resource paths), set by the scene.
    std::string stone, brick_off, enemy0, enemy1, enemy2, enemy3, enemy4;
    /// Speed factor of every enemy of the round.
    float enemy_speed = 0.0f;

    // Operations.
    void _MakeInstance() { instances.make(this); }
    /// The cell position of index `i`.
    static Vec3 getPos(int i) { return grid::getPos(i); }
    /// Hides ten power-ups under plain bricks.
    void gen_reward();
    /// Hides the gate under a plain brick.
    void gen_gate();
    /// Places the level's enemies on empty floor; returns how many were created.
    int gen_enemy(int level_bomb);

    /// The row of `enemy_table` used for a level (levels below 1 use the first, above 21 the last).
    static int level_row(int level_bomb);
    /// A random cell whose tile passes `test`: start in 18..169, walk up to 169, then down to 17; -1 when
    /// none passes.
    int find_cell(const std::function<bool(const GameObject&)>& test);

  private:
    GameObject* make_tile(const std::string& path, std::string_view name, bool shown, int index,
                          GameObject* parent);
};

}  // namespace kb::bomber

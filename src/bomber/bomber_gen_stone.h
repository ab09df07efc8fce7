#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bomber/field_build.h"
#include "bomber/grid.h"
#include "bomber/round_context.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"

namespace kb::bomber {

/// The field generator of a bomber round: when it starts it builds the 17 x 11 field in one pass (stone
/// ring and pillars, the free start corner, random bricks, ten hidden power-ups, the hidden gate) and
/// places the level's enemies, then hands the field to the bomber. It is the round's context for the
/// bombs, bricks and enemies.
class bomber_gen_stone : public Behaviour, public RoundContext {
  public:
    /// The generator of the running round; the bomber, bombs, bricks and enemies take the field from it.
    static inline Instances<bomber_gen_stone> instances;
    static constexpr int rows = grid::rows;
    static constexpr int cols = grid::cols;

    std::string_view class_name() const override { return "bomber_gen_stone"; }
    /// Registers the instance and the round context.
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
    /// Places the level's enemies on empty floor; returns how many were created.
    int gen_enemy(int level_bomb);

    // The round context.
    TileBankRef field() const override { return tileBank; }
    float enemy_speed_factor() const override { return enemy_speed; }
    RoundState* round() const override;
    BomberFigure* player() const override;

  private:
    FieldConfig config() const;
};

}  // namespace kb::bomber

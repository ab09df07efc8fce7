#pragma once

#include <string>
#include <vector>

#include "bomber/field_build.h"
#include "bomber/grid.h"
#include "bomber/round_context.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"

namespace kb::maze {

using bomber::TileBank;
using bomber::TileBankRef;

/// The field generator of a maze mode: the bomber's field build at the session's `level`, with fruit
/// bricks, stone pictures, and without full mode the inner pillars hidden and no power-ups. It hands the
/// field to the mode's player and is the round's context for the bombs, bricks and enemies.
class gen_stone_new : public Behaviour, public bomber::RoundContext {
  public:
    static inline Instances<gen_stone_new> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;

    std::string_view class_name() const override { return "gen_stone_new"; }
    /// Registers the instance and the round context; takes the three sheets.
    void awake() override;
    /// Builds the field (once).
    void start() override;
    void write_state(nlohmann::json& out) const override;

    TileBankRef tileBank = std::make_shared<TileBank>();
    std::vector<Ref<GameObject>> EnemyBank;
    std::vector<std::string> Enemy_spawn;
    float enemy_speed = 0.0f;
    /// Templates (resource paths), set by the scene.
    std::string stone, brick, brick_off, enemy0, enemy1, enemy2, enemy3, enemy4;
    /// Sheets: "Main_resource", "block_stone", "block_fruit".
    std::string allsSprites, block_stone, block_fruit;
    /// Enemies of the last kind placed.
    int so_luong_enemy = 0;
    /// The `block_fruit` picture of the first brick in index order (drawn before the build).
    int fruit_start = 0;

    void _MakeInstance() { instances.make(this); }
    static Vec3 getPos(int i) { return bomber::grid::getPos(i); }

    // The round context.
    TileBankRef field() const override { return tileBank; }
    float enemy_speed_factor() const override { return enemy_speed; }
    bomber::RoundState* round() const override;
    /// The new-mode player in the new mode, else the classic player.
    bomber::BomberFigure* player() const override;
    /// The manager's `hide_border`.
    bool pillars_hidden() const override;
};

}  // namespace kb::maze

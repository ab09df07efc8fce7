#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "battle/exchange/battle_channel.h"
#include "battle/exchange/battle_messages.h"
#include "battle/match/mirror_round/mirror_round.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"

namespace kb::battle {

/// Player 2's map builder ("play_multi_2"): reports "ok" until player 1's map arrives, rebuilds the map
/// from its text, then keeps the cells and the enemy copies in step with player 1's brick and enemy
/// reports, which reach it as typed events from player 2's figure, the reader of player 1's device. Gives
/// up after 5 s without a map on the first match after joining. It provides the mirror round.
class player_2_gen_stone : public Behaviour, public MirrorRound {
  public:
    static inline Instances<player_2_gen_stone> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;

    std::string_view class_name() const override { return "player_2_gen_stone"; }
    void awake() override;
    void start() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// Builds the map from a map text (once).
    void build(std::string_view text);

    // The mirror round.
    bomber::TileBankRef field() const override;
    bomber::BomberFigure* player() const override;
    GamePlay_multi* match() const override;
    bomber::RoundState* round() const override;
    int map_level() const override { return level; }
    bool built() const override { return gen_status; }
    int enemy_count() const override { return static_cast<int>(list_Enemy.size()); }
    void change_cell(const BrickEvent& event) override;
    void place_enemies(const Player1StateReport& report) override;
    bool show_enemy_death(const EnemyDeath& death) override;
    void note_enemy_step(float step) override;

    bomber::TileBankRef tileBank = std::make_shared<bomber::TileBank>();
    /// Enemy copies in map-text order (empty where an item was unreadable or the copy is gone).
    std::vector<Ref<GameObject>> list_Enemy;
    Ref<GameObject> group_brick, group_enemy;
    Ref<GameObject> figure;  ///< player 2's figure (given by the scene)
    int level = 1;
    float time_wait_gen_brick = 0.0f;   ///< seconds spent waiting for the map
    bool ready_2_player = false;        ///< an "ok" write succeeded
    bool running_send_ready = false;    ///< R5 in flight
    bool gen_brick_finish = false;      ///< map text received
    bool running_gen_brick = false;     ///< R9 in flight
    bool gen_status = false;            ///< map built
    bool empty_file_2_status = false;   ///< R10 succeeded
    bool running_empty_file_2 = false;  ///< R10 in flight
    bool gave_up = false;               ///< no map came in time: no more polling
    int cells_changed = 0;              ///< brick items applied to cells (for checks)
    int enemies_died = 0;               ///< enemy deaths shown (each number once)
    /// The largest distance any enemy copy's picture moved in one frame so far (for measurements).
    float enemy_largest_step = 0.0f;

  private:
    std::string prefix_;
    BattleChannel ready_, read_map_, clear_ready_;
    std::vector<bool> dead_;  ///< per enemy number: its death was shown
};

}  // namespace kb::battle

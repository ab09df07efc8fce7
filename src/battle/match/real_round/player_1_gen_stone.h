#pragma once

#include <string>
#include <vector>

#include "battle/exchange/battle_channel.h"
#include "battle/exchange/battle_messages.h"
#include "battle/match/real_round/real_round.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"
#include "platform/core/random.h"

namespace kb::battle {

class player_1_action;
class player_1_2_action;

/// Player 1's map builder ("play_multi"): clears the readiness flag when the scene opens, waits for
/// player 2's "ok", empties the play files, then generates the battle map at random (stone ring and
/// pillars, both start corners free, fixed and random bricks, ten hidden items, the level's enemies),
/// hands it to the match and sends its text to player 2. It provides the real round to the pieces.
class player_1_gen_stone : public Behaviour, public RealRound {
  public:
    static inline Instances<player_1_gen_stone> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;
    /// Enemies per kind (0 to 4) for battle levels 1 to 9; higher levels use the last row.
    static const int enemy_table[9][5];

    std::string_view class_name() const override { return "player_1_gen_stone"; }
    /// Registers the instance and the real round.
    void awake() override;
    /// Takes the level and the battle prefix.
    void start() override;
    /// The start-of-match handshake, then the generation (once).
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// Generates the map, hands it over and asks for the map write. Called once both players are ready.
    void generate();
    /// The map text of the generated map (empty before).
    const std::string& map_text() const { return content; }

    // The real round.
    bomber::TileBankRef field() const override;
    bomber::BomberFigure* player() const override;
    GamePlay_multi* match() const override;
    bomber::RoundState* round() const override;
    int map_level() const override { return level; }
    FigurePowers powers_of(bool player_1) const override;
    Player1EventQueue* outbox() const override;
    void count_published_piece() override;
    void player_2_died() override;
    void player_2_heard() override;

    int level = 1;             ///< battle level
    std::string content;       ///< the map text
    float enemy_speed = 1.1f;  ///< level x 0.1 + 1
    bomber::TileBankRef tileBank = std::make_shared<bomber::TileBank>();
    std::vector<Ref<GameObject>> list_Enemy;  ///< enemies in map-text order
    Ref<GameObject> group_brick, group_enemy;
    /// Player 1's figure and player 2's figure as this device shows it (given by the scene).
    Ref<GameObject> player_1, player_2;
    int so_luong_enemy = 0;             ///< count of the kind being placed
    bool ready_cleared = false;         ///< an old readiness flag was cleared when the scene opened
    bool ready_2_player = false;        ///< player 2 reported ready
    bool running_check_ready = false;   ///< R6 in flight
    bool empty_4_file_already = false;  ///< R7 succeeded (only after player 2's "ok")
    bool running_empty_4_file = false;  ///< R7 in flight
    bool is_gen_brick = false;          ///< map generated
    bool map_sent = false;              ///< the map write reached the server (or was given up)
    bool player_2_seen = false;         ///< a report of player 2's state arrived in this match
    float time_wait_player_2 = 0.0f;    ///< seconds this match has waited for player 2's first report
    bool gave_up = false;               ///< player 2 never came to this first match: it is left

    /// Seconds player 1's first match after joining waits for player 2's first report before it is left:
    /// player 2 itself gives up after 5 s without a map, so a longer wait can only be for nothing.
    static constexpr float kFirstMatchWait = 10.0f;

  private:
    void make_cells(Random& random);
    void hide_items(Random& random);
    void place_enemies(Random& random, MapText& map);
    void send_map();
    /// Leaves the first match after joining when player 2 has not been heard of in `kFirstMatchWait`.
    void wait_for_player_2();
    player_1_action* figure_1() const;
    player_1_2_action* figure_2() const;

    std::string prefix_;
    BattleChannel clear_ready_, check_ready_, empty_files_, send_map_;
    bool map_wanted_ = false;
};

}  // namespace kb::battle

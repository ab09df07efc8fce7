#pragma once

#include <string>
#include <vector>

#include "battle/exchange/battle_channel.h"
#include "battle/exchange/event_queues.h"
#include "battle/exchange/state_writes.h"
#include "bomber/bomber_figure.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"

namespace kb::battle {

/// Player 1 on its own device ("play_multi"): walks the map under the direction controls as the bomber
/// does, places bombs, dies on a flame or an enemy, publishes its state and the enemies' positions
/// continuously and every event of the match as it happens, and decides player 1's result 3.1 s after
/// the first death it sees. The walking fields (tileBank .. wait_2s_to_start) come from `BomberFigure`.
class player_1_action : public Behaviour, public bomber::BomberFigure {
  public:
    static inline Instances<player_1_action> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;

    std::string_view class_name() const override { return "player_1_action"; }
    void awake() override { instances.make(this); }
    void start() override;
    void update() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    // Controls.
    void DatBomb();
    /// A direction control was let go (a key or a pad button).
    void release_direction();

    /// The state message of this frame.
    std::string state_message() const;

    std::vector<Ref<GameObject>> list_Enemy;  ///< enemies in map-text order
    std::vector<Ref<GameObject>> list_bomb1;  ///< bombs placed by player 1
    Vec3 player_pos;                          ///< position of the last frame, read by the pointer
    bool player_1_die_status = false;         ///< player 1 died
    bool player_2_die_status = false;         ///< player 2's death was reported
    float time_wait_die = 0.0f;               ///< seconds since the first death seen
    bool sending_pos_status = false;          ///< R11 in flight
    bool sending_ani_status = false;          ///< R12 in flight
    /// Pending events (content_bomb, content_brick_ani, content_enemy_ani, content_chaos) and the flag
    /// that asks for a write (wait_send_ani_status), with the batch in flight.
    Player1EventQueue events;
    int bombs_placed = 0;      ///< bombs player 1 placed this match (for checks and measurements)
    int pieces_published = 0;  ///< explosion pieces queued for player 2 this match

  private:
    bool playing() const;
    bool takes_directions() const override { return playing() && !die_staus; }
    std::string prefix_;
    BattleChannel state_channel_, event_channel_;
    StateWrites state_writes_;
    bool death_delivered_ = false;  ///< a state write carrying "+die" reached the server
};

}  // namespace kb::battle

#pragma once

#include <string>

#include "battle/exchange/battle_channel.h"
#include "battle/match/sprite_smoother.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::battle {

/// Player 2's figure on player 1's device ("player_2"): placed from player 2's state reports, it never
/// moves by itself; player 2's bombs read from its events become real bombs here.
class player_1_2_action : public Behaviour {
  public:
    static inline Instances<player_1_2_action> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;

    std::string_view class_name() const override { return "player_1_2_action"; }
    void awake() override { instances.make(this); }
    void start() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// Applies a player 2 state message.
    void apply_state(std::string_view text);
    /// Applies player 2's event text: bombs (refused on a stone or off the field) and its death's shake.
    void apply_events(std::string_view text);

    float speed = 3.0f;           ///< player 2's speed as last reported (raised by its pick-ups here)
    bool reading_state = false;   ///< R13 in flight
    bool reading_events = false;  ///< R14 in flight
    int di_xuyen = 0;             ///< player 2's walk-through, as picked up here
    int di_xuyen_store = 0;
    std::string dat_bom_sound;
    bomber::TileBankRef tileBank;
    int bombs_received = 0;  ///< player 2's bombs made here this match
    /// Keeps the drawn figure gliding between reports.
    SpriteSmoother smoother;

  private:
    std::string prefix_;
    BattleChannel state_channel_, event_channel_;
};

}  // namespace kb::battle

#pragma once

#include "battle/match/match_round.h"

namespace kb::battle {

class Player1EventQueue;

/// The power-up values of one side's figure on player 1's device (null where the figure is missing).
struct FigurePowers {
    float* speed = nullptr;
    int* di_xuyen = nullptr;
    int* di_xuyen_store = nullptr;
    int* bom_max = nullptr;  ///< the side's bomb limit on the match manager
    int* bom_dai = nullptr;  ///< the side's blast length on the match manager
};

/// Player 1's real round ("play_multi"): the field, the enemies and both figures live here, and what
/// happens to them is published to player 2's device.
class RealRound : public MatchRound {
  public:
    /// The running real round, or null.
    static RealRound* current();

    /// The power-up values of player 1's figure (`player_1`) or of player 2's figure as shown here.
    virtual FigurePowers powers_of(bool player_1) const = 0;
    /// The events this device publishes to player 2's, or null.
    virtual Player1EventQueue* outbox() const = 0;
    /// One explosion piece was published (counted for checks).
    virtual void count_published_piece() = 0;
    /// Player 2 reported its death here: player 1's side decides the result.
    virtual void player_2_died() = 0;
    /// A report of player 2's state arrived here: player 2 plays this match.
    virtual void player_2_heard() = 0;

  protected:
    RealRound() = default;
    ~RealRound() override = default;
};

}  // namespace kb::battle

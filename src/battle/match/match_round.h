#pragma once

#include "bomber/round_context.h"

namespace kb::battle {

class GamePlay_multi;

/// The round a battle piece (bomb, brick, enemy, figure) plays in on this device: player 1's real round or
/// player 2's mirror round. The map builder of the device's match scene provides it, so the pieces read
/// and change the match only through it.
class MatchRound : public bomber::RoundContext {
  public:
    /// The running battle round, or null when none is registered, its owner is gone, or the running
    /// round is another game's.
    static MatchRound* current();
    /// The match manager of the running battle round, or null.
    static GamePlay_multi* running_match();

    /// The match manager of the scene, or null.
    virtual GamePlay_multi* match() const = 0;
    /// The battle's enemies keep the speed of their level.
    float enemy_speed_factor() const override { return 1.0f; }

    /// The map's level (1 until a map is known).
    virtual int map_level() const = 0;

  protected:
    MatchRound() = default;
    ~MatchRound() override = default;
};

}  // namespace kb::battle

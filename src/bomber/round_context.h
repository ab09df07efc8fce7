#pragma once

#include "bomber/grid.h"
#include "platform/core/life_token.h"

namespace kb::bomber {

class RoundState;
class BomberFigure;

/// The round a bomber piece (bomb, brick, enemy) plays in: the field, the round manager and the player.
/// Every bomber game's round provides one (the generator that builds the field registers itself), so the
/// pieces read and change the round through it and never reach a particular game's classes.
class RoundContext {
  public:
    /// The running round's context, or null when none is registered or its owner is gone.
    static RoundContext* current();
    /// Registers `context` while `owner` lives, unless a live one is registered already.
    static void make_current(RoundContext* context, LifeToken owner);

    /// The field (shared with every reader); null before the round has one.
    virtual TileBankRef field() const = 0;
    /// Speed factor of every enemy of the round.
    virtual float enemy_speed_factor() const = 0;
    /// The round manager's shared values, or null.
    virtual RoundState* round() const = 0;
    /// The figure whose enemy count, explosion sound and power-ups the pieces change, or null.
    virtual BomberFigure* player() const = 0;
    /// True while the round's inner stone pillars are hidden free floor (a bomb exploding on one leaves it
    /// hidden).
    virtual bool pillars_hidden() const { return false; }

  protected:
    RoundContext() = default;
    virtual ~RoundContext() = default;
};

/// The field of the running round, or null.
TileBankRef round_field();

}  // namespace kb::bomber

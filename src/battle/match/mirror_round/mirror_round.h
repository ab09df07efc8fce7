#pragma once

#include "battle/match/match_round.h"

namespace kb::battle {

struct BrickEvent;
struct EnemyDeath;
struct Player1StateReport;

/// Player 2's mirror round ("play_multi_2"): the map rebuilt from player 1's map text, kept in step with
/// player 1's reports. What player 1's device reports reaches it as typed events, handed down by the
/// reader of those reports; the round changes its cells and enemy copies and answers nothing back.
class MirrorRound : public MatchRound {
  public:
    /// The running mirror round, or null.
    static MirrorRound* current();

    /// The map is built.
    virtual bool built() const = 0;
    /// The enemy copies in map-text order, counting the places of those gone.
    virtual int enemy_count() const = 0;
    /// A cell change of player 1's brick items (an uncovered item or a cleared cell); off the map and
    /// stones are left alone.
    virtual void change_cell(const BrickEvent& event) = 0;
    /// Places the enemy copies from a state report; an empty item removes its copy.
    virtual void place_enemies(const Player1StateReport& report) = 0;
    /// Shows an enemy's death once; true when it was shown now.
    virtual bool show_enemy_death(const EnemyDeath& death) = 0;
    /// An enemy copy's picture moved `step` cells in one frame (kept for measurements).
    virtual void note_enemy_step(float step) = 0;

  protected:
    MirrorRound() = default;
    ~MirrorRound() override = default;
};

}  // namespace kb::battle

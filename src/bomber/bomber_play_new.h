#pragma once

#include <optional>
#include <string>

#include "bomber/bomber_figure.h"
#include "bomber/direction.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::bomber {

class GamePlay_manager_bomb_new;

/// The player's bomber in the single-player round: walks the grid under the four direction presses,
/// puts bombs, dies on a flame or an enemy and is then invincible for a while, opens the gate when no
/// enemy is left and passes the level on touching the open gate. The figure fields and rules (tileBank ..
/// new_Sprites) come from `BomberFigure`.
class bomber_play_new : public Behaviour, public BomberFigure {
  public:
    /// The bomber of the current round.
    static inline Instances<bomber_play_new> instances;
    static constexpr int rows = grid::rows;
    static constexpr int cols = grid::cols;

    std::string_view class_name() const override { return "bomber_play_new"; }
    void awake() override;
    void start() override;
    void update() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    // Operations called by the scene's controls.
    void DatBomb();
    void _player_SetDefault();
    void _MakeInstance() { instances.make(this); }

    /// A direction control was let go (a key or button release): the release test for a point on the
    /// direction pad's side of the screen.
    void release_direction();

  private:
    /// The round manager's clock ran out: the round is lost and input no longer counts.
    bool round_lost_by_time() const;
    bool takes_directions() const override { return !round_lost_by_time(); }
    GamePlay_manager_bomb_new* manager() const;
};

}  // namespace kb::bomber

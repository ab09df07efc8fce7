#pragma once

#include <string>
#include <vector>

#include "bomber/bomber_figure.h"
#include "bomber/grid.h"
#include "maze/trail_loop.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"

namespace kb::maze {

class GamePlay_manager;

/// The new-mode player: the bomber's walking, shield, death timing and release test, but no bombs and no
/// gate. `DatBomb` lays a trail of markers that turns the floor it crosses into walls; when the trail
/// comes back onto one of its own markers the loop explodes the area it encloses. The level is passed when
/// no enemy is left. Only enemies hurt it. The figure fields come from `BomberFigure`.
class player_action_new : public Behaviour, public bomber::BomberFigure {
  public:
    static inline Instances<player_action_new> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;
    /// Seconds a trail may be laid before it ends.
    static constexpr float trail_seconds = 10.0f;

    std::string_view class_name() const override { return "player_action_new"; }
    void awake() override { _MakeInstance(); }
    void start() override;
    void update() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    /// Trail markers in laying order.
    std::vector<Ref<GameObject>> bomb_Bank;
    bool dat_bom_new = false;  ///< a trail is being laid
    float time_dat_bom = 0.0f;
    int i_start = 0;  ///< index in `bomb_Bank` of the first marker of the closed loop
    std::string block_stone;
    /// Loop explosion effect template (resource path), set by the scene; `bomb_ani` is the marker.
    std::string boom_new_ani;

    // Operations called by the scene's controls (ignored while a board is up or the game is frozen).
    /// Starts a trail when none is being laid.
    void DatBomb();
    /// The power-up reset; the player keeps walking through its own trail walls.
    void _player_SetDefault();
    void _MakeInstance() { instances.make(this); }
    void release_direction();

    /// The player's cell: its position rounded, halves to even.
    Cell cell() const;

  private:
    bool takes_directions() const override;
    bool may_enter(int c, int r) const;
    void trail_step(float dt);
    void lay_marker(Cell at);
    void explode_loop();
    void end_trail();
    /// Removes every trail marker and empties `bomb_Bank`.
    void remove_markers();
    GamePlay_manager* manager() const;
};

}  // namespace kb::maze

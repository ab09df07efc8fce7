#pragma once

#include <string>

#include "bomber/bomber_figure.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::maze {

class GamePlay_manager;

/// The classic maze player (classic and continue modes): the bomber's walking, bombs, shield, death,
/// gate and level pass at the session's `level`, in one of three skins, with the companion's mirrored
/// bombs once it has joined. The figure fields and rules come from `BomberFigure`.
class player_action : public Behaviour, public bomber::BomberFigure {
  public:
    static inline Instances<player_action> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;

    std::string_view class_name() const override { return "player_action"; }
    void awake() override { _MakeInstance(); }
    void start() override;
    void update() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    /// Position at the start of each frame in which the player may move; the companion mirrors it.
    Vec3 player_pos;
    /// Companion bomb template (resource path), set by the scene.
    std::string bomb_ani_team;

    // Operations called by the scene's controls (ignored while a board is up or the game is frozen).
    void DatBomb();
    void _player_SetDefault();
    void _MakeInstance() { instances.make(this); }
    /// A direction control was let go (a key, a button or a gamepad): the pad's release test.
    void release_direction();

    /// Takes skin `skin` (0 to 2): its scale and standing animation.
    void take_skin(int skin);

    /// The direction being walked, if any (the companion shows it).
    std::optional<bomber::Dir> walking() const;

  private:
    bool takes_directions() const override;
    GamePlay_manager* manager() const;
};

}  // namespace kb::maze

#pragma once

#include <string>

#include "bomber/direction.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::battle {

/// A bomb on player 1's device, player 1's own or one player 2 placed: occupies its cell, explodes after
/// 3 s (0.2 s after a flame touches it) into the four kinds of explosion piece, each one published for
/// player 2 by name, position and angle.
class player_1_bomb : public Behaviour {
  public:
    static inline Instances<player_1_bomb> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;

    std::string_view class_name() const override { return "player_1_bomb"; }
    void awake() override { instances.make(this); }
    /// The cell under the bomb and whose bomb it is (from the name its maker gave it).
    void start() override;
    void update() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    /// The angle a piece turned by `degrees` is published with (0, 90, 180 or 270).
    static int published_angle(float degrees);

    bomber::TileBankRef tileBank;
    int index_ = 0;           ///< the cell under the bomb
    float time_count = 0.0f;  ///< seconds since placed
    int len_exp = 1;          ///< blast length, taken at the explosion
    bool occupied = false;    ///< the cell under it blocks
    bool is_bom_player_2 = false;
    /// Piece templates (resource paths): centre, flame middle, flame tip, flame stopped by an occupied cell.
    std::string giua_anim, ngang_anim, ngon_anim, add_anim;

  private:
    void explode();
    void piece(const std::string& path, std::string_view name, int c, int r, float degrees);
};

}  // namespace kb::battle

#pragma once

#include <array>
#include <string>

#include "eggs/egg_shooter.h"
#include "platform/core/instances.h"

namespace kb::eggs {

/// The map game's launcher egg: the next egg takes a colour still on the board, and an emptied board
/// completes the level.
class shooting_bando : public EggShooter {
  public:
    /// The launcher of the current map game.
    static inline Instances<shooting_bando> instances;

    /// While set, releases are ignored and descents are skipped.
    bool isPause = false;
    /// The wall line in force for the last clamp, world y.
    float current_wall_y = 30.0f;
    /// Distinct colours still on the board; "9" marks an empty slot.
    std::array<std::string, 8> ball_remain_name;

    shooting_bando();

    std::string_view class_name() const override { return "shooting_bando"; }
    /// Also asks for 60 frames per second.
    void awake() override;
    void write_state(nlohmann::json& out) const override;

    void _MakeInstance() { instances.make(this); }

  protected:
    EggGridOwner* grid_owner() const override;
    EggController* controller() const override;
    bool release_allowed() const override { return !isPause; }
    void on_shot_start() override { ball_down_status = false; }
    Vec2 contact_point() const override;
    GameObject* top_bar_reference() const override;
    float wall_line() override;
    int ceiling_row() const override;
    int lattice_parity() const override;
    void choose_next_colour() override;
};

}  // namespace kb::eggs

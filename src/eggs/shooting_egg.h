#pragma once

#include "eggs/egg_shooter.h"
#include "platform/core/instances.h"

namespace kb::eggs {

/// The endless game's launcher egg: scores popped and dropped eggs, and the next egg takes any colour.
class shooting_egg : public EggShooter {
  public:
    /// The launcher of the current endless game.
    static inline Instances<shooting_egg> instances;

    std::string_view class_name() const override { return "shooting_egg"; }
    void awake() override;
    void write_state(nlohmann::json& out) const override;

    void _MakeInstance() { instances.make(this); }

  protected:
    EggGridOwner* grid_owner() const override;
    EggController* controller() const override;
    void on_aim_release() override { ball_down_status = false; }
    Vec2 contact_point() const override { return root; }
    GameObject* top_bar_reference() const override;
    float wall_line() override { return static_cast<float>(top_wall_y); }
    void add_score(int points) override;
    int ceiling_row() const override { return rows - 1; }
    int lattice_parity() const override;
    void choose_next_colour() override;
};

}  // namespace kb::eggs

#pragma once

#include "eggs/egg_grid_owner.h"
#include "platform/core/instances.h"

namespace kb::eggs {

/// The endless game's grid: five random rows to start, a new random row on top at every descent, a
/// descent every 12 seconds of play once the first egg has been fired.
class EggsGen : public EggGridOwner {
  public:
    /// The grid of the current endless game.
    static inline Instances<EggsGen> instances;

    /// Which columns the next new top row uses: 1 the even columns, 0 the odd ones.
    int x_chanle = 0;

    std::string_view class_name() const override { return "EggsGen"; }
    void awake() override;
    /// Builds the starting grid and the two launcher eggs.
    void start() override;
    void Balls_fall() override;
    void write_state(nlohmann::json& out) const override;

    void _MakeInstance() { instances.make(this); }

  protected:
    float fall_interval() const override { return 12.0f; }
    EggShooter* shooter() const override;
    EggController* controller() const override;
};

}  // namespace kb::eggs

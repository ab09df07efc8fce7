#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"
#include "platform/core/math.h"

namespace kb::battle {

/// The pulse of the pointer that marks a player during the first 10 s: every 0.1 s it grows by 0.1 from
/// 0.3 to 1 and starts again, standing above the player's last position. Both pointers run it.
class PointerPulse {
  public:
    float size = 0.3f;       ///< the size factor, 0.3 to 1
    float lifetime = 10.0f;  ///< seconds before the pointer goes
    float time_live = 0.0f;  ///< seconds since it was created
    float time_step = 0.0f;  ///< seconds since the last growth

    /// One frame for the pointer `self` above `player_pos`.
    void step(GameObject& self, float dt, Vec3 player_pos);
    void write_state(nlohmann::json& out) const;
};

/// The pointer over player 1 on player 1's device.
class arrow_above : public Behaviour {
  public:
    static inline Instances<arrow_above> instances;
    std::string_view class_name() const override { return "arrow_above"; }
    void awake() override;
    void update() override;
    void write_state(nlohmann::json& out) const override { pulse.write_state(out); }
    PointerPulse pulse;
    Ref<GameObject> figure;  ///< the figure it marks (given by the scene)
};

/// The pointer over player 2 on player 2's device.
class arrow_above_2 : public Behaviour {
  public:
    static inline Instances<arrow_above_2> instances;
    std::string_view class_name() const override { return "arrow_above_2"; }
    void awake() override;
    void update() override;
    void write_state(nlohmann::json& out) const override { pulse.write_state(out); }
    PointerPulse pulse;
    Ref<GameObject> figure;  ///< the figure it marks (given by the scene)
};

}  // namespace kb::battle

#pragma once

#include <string>

#include "platform/core/behaviour.h"

namespace kb::tank {

/// A power-up on the field: created named with its kind index ("0" to "7"), it takes its kind name
/// ("award_battu" ... "award_thuyen") when it starts, blinks, and goes when a tank drives over it. The
/// taker applies the effect by the name.
class award : public Behaviour {
  public:
    /// The kind list: "battu_khoa_xeng_sao_min_mang_sung_thuyen__" cut at every "_" (ten entries).
    static const char* const kinds;

    std::string_view class_name() const override { return "award"; }
    /// Takes its kind name from its creation name.
    void start() override;
    /// Blinks: hidden for 0.1 s in every 0.6 s after its first second.
    void update() override;
    /// Goes when the other object is named "player" or "enemy".
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    /// Seconds into the current blink step.
    float tt = 0.0f;
    /// Seconds since the power-up appeared.
    float all_tt = 0.0f;
    /// Blink phase: 1 shown, 0 hidden.
    int z = 0;

  private:
    bool started_ = false;
};

}  // namespace kb::tank

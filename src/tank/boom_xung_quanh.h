#pragma once

#include "platform/core/behaviour.h"

namespace kb::tank {

/// Removes the object it is attached to 0.5 s (scaled) after it starts.
class boom_xung_quanh : public Behaviour {
  public:
    std::string_view class_name() const override { return "boom_xung_quanh"; }
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// Seconds since the effect started.
    float time_count = 0.0f;
};

}  // namespace kb::tank

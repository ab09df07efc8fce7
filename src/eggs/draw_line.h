#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/life_token.h"

namespace kb::eggs {

class EggShooter;

/// The red aiming line from the launcher to the finger while a touch is held, or along the keys' aim once
/// a key has aimed.
class Draw_line : public Behaviour {
  public:
    /// A touch is down and aiming.
    bool aiming = false;

    std::string_view class_name() const override { return "Draw_line"; }
    void awake() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;

  private:
    /// The launcher whose keys' aim the line follows, found on the first frame it is needed.
    Ref<EggShooter> shooter_;
};

}  // namespace kb::eggs

#pragma once

#include <string>

#include "platform/core/behaviour.h"

namespace kb::bomber {

/// A one-shot blast for scene use: when it starts it shows a middle flame named "bom_enemy" at its own
/// position for 0.3 s and removes itself.
class bomb_enemy : public Behaviour {
  public:
    std::string_view class_name() const override { return "bomb_enemy"; }
    void start() override;
    void write_state(nlohmann::json& out) const override;

    /// The middle flame template (resource path).
    std::string giua_anim;
};

}  // namespace kb::bomber

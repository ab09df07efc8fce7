#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/behaviour.h"
#include "platform/core/sprite_renderer.h"

namespace kb::screen {

/// The animation switch: every frame its object's animator plays the animation named `name`, or none
/// when no animation has that name.
class test : public Behaviour {
  public:
    std::string_view class_name() const override { return "test"; }
    void start() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// The object's animator, found when it starts.
    Animator* animator = nullptr;
    /// Resource name of the animation to play (scene setting).
    std::string name;
};

}  // namespace kb::screen

#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/behaviour.h"
#include "platform/core/camera.h"

namespace kb::screen {

/// Camera fit of the bomber screens; the same fit as `Orthographic_resize`.
class bomber_Orthographic_resize : public Behaviour {
  public:
    std::string_view class_name() const override { return "bomber_Orthographic_resize"; }
    void start() override;
    void write_state(nlohmann::json& out) const override;

    /// The camera to fit (scene setting); nothing is fitted without one.
    Camera* m_OrthographicCamera = nullptr;
};

}  // namespace kb::screen

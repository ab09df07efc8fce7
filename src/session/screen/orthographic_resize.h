#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/behaviour.h"
#include "platform/core/camera.h"

namespace kb::screen {

/// Fits the camera to the screen when its object starts: logs "hei, wid = H, W", then the camera's
/// half-height becomes max(10 H / W, 6) world units. Shared by the tank and bomber variants.
void fit_orthographic_camera(Engine& engine, Camera* camera);

/// Camera fit of the tank and menu screens.
class Orthographic_resize : public Behaviour {
  public:
    std::string_view class_name() const override { return "Orthographic_resize"; }
    void start() override;
    void write_state(nlohmann::json& out) const override;

    /// The camera to fit (scene setting); nothing is fitted without one.
    Camera* m_OrthographicCamera = nullptr;
};

}  // namespace kb::screen

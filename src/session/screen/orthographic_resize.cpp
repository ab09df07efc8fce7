/*
 * Sets an orthographic camera's half-height from the screen's proportions, once at start; the
 * screen size is logged even when there is no camera.
 */
#include "session/screen/orthographic_resize.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"

namespace kb::screen {

void fit_orthographic_camera(Engine& engine, Camera* camera) {
    const Screen& s = engine.screen();
    engine.log().write("hei, wid = " + std::to_string(s.height) + ", " + std::to_string(s.width));
    if (!camera)
        return;
    const float h = static_cast<float>(s.height), w = static_cast<float>(s.width);
    // Keeps 10 units visible to each side until H / W falls below 0.6: 480 by 800 gives 16.67,
    // while 1280 by 720 gives 5.625 and is raised to 6.
    camera->half_height = std::max(10.0f * h / w, 6.0f);
}

void Orthographic_resize::start() {
    fit_orthographic_camera(engine(), m_OrthographicCamera);
}

void Orthographic_resize::write_state(nlohmann::json& out) const {
    out["m_OrthographicCamera"] = m_OrthographicCamera ? m_OrthographicCamera->half_height : 0.0f;
}

}  // namespace kb::screen

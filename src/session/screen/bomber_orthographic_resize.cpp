/*
 * Applies the shared camera fit once at start and reports the camera's half-height as state, or 0
 * when no camera is set.
 */
#include "session/screen/bomber_orthographic_resize.h"

#include <nlohmann/json.hpp>

#include "session/screen/orthographic_resize.h"

namespace kb::screen {

void bomber_Orthographic_resize::start() {
    fit_orthographic_camera(engine(), m_OrthographicCamera);
}

void bomber_Orthographic_resize::write_state(nlohmann::json& out) const {
    out["m_OrthographicCamera"] = m_OrthographicCamera ? m_OrthographicCamera->half_height : 0.0f;
}

}  // namespace kb::screen

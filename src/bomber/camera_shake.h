#pragma once

#include <nlohmann/json_fwd.hpp>

namespace kb::bomber {

/// The camera shake of a bomber round manager when an enemy is hit: 22 frames of a sway about the view
/// axis that grows weaker. Raising the request during a shake does not restart it. The fields keep the
/// names the rules use.
class CameraShake {
  public:
    /// Frames of the shake so far.
    int frame_chaos = 0;
    float chaos_z = 0.0f;  ///< degrees
    /// Which way the camera sways now: -1, 0 or 1.
    int left_right_chaos = 0;

    /// One step, to be called every frame while `chaos_status` is raised; clears it when the shake ends.
    /// `rotation` is the camera's rotation about the view axis, in degrees.
    void step(bool& chaos_status, float dt, float& rotation);

    void write_state(nlohmann::json& out) const;
};

}  // namespace kb::bomber

/*
 * Turns a frame counter into a sway angle. The counter alone sets the direction and strength of
 * the sway, and dt only scales the angle, so the shake's length is a number of steps.
 */
#include "bomber/camera_shake.h"

#include <nlohmann/json.hpp>

#include "platform/core/state_fields.h"

namespace kb::bomber {

void CameraShake::step(bool& chaos_status, float dt, float& rotation) {
    const int f = frame_chaos;
    switch (f) {
        case 0:
            left_right_chaos = 1;
            break;
        case 2:
            left_right_chaos = -1;
            break;
        case 6:
            left_right_chaos = 1;
            break;
        case 10:
            left_right_chaos = -1;
            break;
        case 14:
            left_right_chaos = 1;
            break;
        case 18:
            left_right_chaos = -1;
            break;
        default:
            break;
    }
    // Each fourth frame brings the angle back to 0, so sway does not pile up. Between them its
    // rate shrinks with the frame, from 29 at frame 1 to 11 at frame 19.
    if (f % 4 == 0)
        chaos_z = 0.0f;
    else
        chaos_z += dt * static_cast<float>(left_right_chaos) * static_cast<float>(30 - f);
    rotation = chaos_z;
    if (f > 20) {
        rotation = 0.0f;
        left_right_chaos = 0;
        chaos_status = false;
        frame_chaos = 0;
    }
    ++frame_chaos;
}

void CameraShake::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, frame_chaos, chaos_z, left_right_chaos);
}

}  // namespace kb::bomber

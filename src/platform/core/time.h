#pragma once

#include <cstdint>

namespace kb {

/// Frame timing. Game code reads time only from here.
struct Time {
    /// Frame time in seconds: the real frame time times `time_scale`, as a 32-bit float.
    float delta_time = 0.0f;
    /// The real frame time in seconds, unaffected by the time scale.
    float unscaled_delta_time = 0.0f;
    /// Global time scale; 0 freezes every timer and movement, 1 is normal. Survives scene loads.
    float time_scale = 1.0f;
    /// Scaled seconds since the engine started.
    double time = 0.0;
    /// Frames completed since the engine started.
    std::int64_t frame_count = 0;
    /// The frame rate the front end aims for.
    int target_frame_rate = 60;
};

/// Size and density of the screen the game is drawn on.
struct Screen {
    int width = 960;
    int height = 540;
    float dpi = 160.0f;
};

}  // namespace kb

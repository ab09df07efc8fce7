#pragma once

// Driving the real program's runtime frame by frame, as a test does at a fixed frame time.

#include <gtest/gtest.h>

#include <string>

#include "app/runtime.h"
#include "platform/core/engine.h"

namespace kb::test {

/// Runs `seconds` of frames of `dt`.
inline void run_for(app::Runtime& runtime, float seconds, float dt) {
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i)
        runtime.tick(dt);
}

/// A pointer press and release at the centre of the first shown canvas object named `name`, a frame each.
inline void tap_centre(app::Runtime& runtime, const std::string& name, float dt) {
    Engine& engine = runtime.engine();
    GameObject* o = engine.find(name);
    ASSERT_NE(o, nullptr) << name;
    const Vec2 at = engine.screen_rect(*o).centre;
    engine.input().queue(PointerEvent{PointerEventKind::down, 0, at});
    runtime.tick(dt);
    engine.input().queue(PointerEvent{PointerEventKind::up, 0, at});
    runtime.tick(dt);
}

}  // namespace kb::test

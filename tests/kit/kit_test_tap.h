#pragma once

#include "platform/core/engine.h"

namespace kb::kit::test {

/// A tap of pointer 0 at the screen centre of `o`: down, a frame of `dt` seconds, up, another frame.
inline void tap(Engine& engine, const GameObject& o, float dt = 1.0f / 60.0f) {
    const Vec2 at = engine.screen_rect(o).centre;
    engine.input().queue(PointerEvent{PointerEventKind::down, 0, at});
    engine.frame(dt);
    engine.input().queue(PointerEvent{PointerEventKind::up, 0, at});
    engine.frame(dt);
}

}  // namespace kb::kit::test

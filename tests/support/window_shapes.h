#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/viewport.h"

namespace kb::test {

/// A window size, in pixels, that a picture test draws at.
struct Shape {
    int width, height;
};

/// Gives `engine` a drawing surface of `s` and the landscape screen the program picks for such a window.
inline void take_shape(Engine& engine, Shape s) {
    const Viewport::Size screen = Viewport::landscape_screen(s.width, s.height);
    engine.screen().width = screen.width;
    engine.screen().height = screen.height;
    engine.set_surface_size(s.width, s.height);
}

/// The window becomes `s` while a screen is up, as a resize or full screen does: the surface at once, the
/// screen asked for (laid out at the start of the next frame).
inline void resize_to(Engine& engine, Shape s) {
    const Viewport::Size screen = Viewport::landscape_screen(s.width, s.height);
    Screen asked = engine.screen();
    asked.width = screen.width;
    asked.height = screen.height;
    engine.set_surface_size(s.width, s.height);
    engine.resize_screen(asked);
}

/// "960x540": how screenshot file names carry a shape.
inline std::string shape_name(Shape s) {
    std::string name = std::to_string(s.width);
    name += "x";
    return name += std::to_string(s.height);
}

/// A landscape window and a portrait one (its screen letterboxed in the middle).
inline auto window_shapes() {
    return ::testing::Values(Shape{960, 540}, Shape{720, 1280});
}

/// The test name suffix of a shape, "w960h540".
inline std::string shape_test_name(const ::testing::TestParamInfo<Shape>& info) {
    // Appended: GCC 12 at -O3 misreads "w" + ... as an overlapping copy.
    std::string name = "w";
    name.append(std::to_string(info.param.width)).append("h");
    return name.append(std::to_string(info.param.height));
}

}  // namespace kb::test

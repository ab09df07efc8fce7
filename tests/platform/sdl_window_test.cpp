// The window loop on SDL's offscreen video driver: sizes, the frame loop, screenshots and adverts.
#include <optional>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/sdl/window.h"
#include "support/temp_dir.h"

namespace kb::sdl {
namespace {

TEST(ParseSize, ReadsWidthByHeight) {
    struct Case {
        const char* text;
        std::optional<std::pair<int, int>> size;
    };
    const Case cases[] = {
        {"1280x720", std::pair{1280, 720}},
        {"960x540", std::pair{960, 540}},
        {"1x1", std::pair{1, 1}},
        {"1280", std::nullopt},
        {"x720", std::nullopt},
        {"1280x", std::nullopt},
        {"12a0x720", std::nullopt},
        {"0x720", std::nullopt},
        {"-5x720", std::nullopt},
        {"99999x720", std::nullopt},
        {"1280x720x3", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_size(c.text), c.size) << c.text;
}

TEST(RunWindow, RunsTheLoopAtTheWindowSizeAndLaysOutScenesForIt) {
    Engine engine;
    int built_width = 0;
    engine.scenes().add_part("Home", [&](Engine& e) { built_width = e.screen().width; });
    int ticks = 0;
    WindowOptions options;
    options.width = 640;
    options.height = 360;
    options.max_frames = 3;
    const int rc = run_window(engine, options, [&](float dt) {
        EXPECT_GE(dt, 0.0f);
        EXPECT_LE(dt, 0.1f);
        if (ticks++ == 0)
            engine.load_scene("Home");
        engine.frame(dt);
    });
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(engine.screen().width, 640);
    EXPECT_EQ(engine.screen().height, 360);
    EXPECT_EQ(built_width, 640);
    // The screenshot writer stays usable after the window has closed.
    test::TempDir dir;
    EXPECT_TRUE(engine.capture_screenshot(dir.file("after.png")));
}

}  // namespace
}  // namespace kb::sdl

// Boards as drawn: a nine-slice frame whose border is the same on every side and at every board size.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <SDL.h>

#include "kit/board.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/headless/offscreen_renderer.h"
#include "session/session_art.h"

namespace kb::kit {
namespace {

/// The frame's light band.
bool frame_colour(SDL_Color c) {
    return c.r > 200 && c.g > 170 && c.b > 120;
}

/// Where the light band starts and how thick it is, walking `steps` pixels in from (x, y) by (dx, dy).
struct Band {
    // Stays -1 when the walk meets no light pixel; the test also reads a negative start as "not
    // measured yet".
    int start = -1;
    int thickness = 0;
};
Band band(const headless::OffscreenRenderer& r, int x, int y, int dx, int dy, int steps) {
    Band b;
    for (int i = 0; i < steps; ++i) {
        if (frame_colour(r.pixel(x + dx * i, y + dy * i))) {
            if (b.start < 0)
                b.start = i;
            ++b.thickness;
        } else if (b.start >= 0) {
            // The first other pixel after the band ends the walk, so light pixels further in do
            // not add to the thickness.
            break;
        }
    }
    return b;
}

TEST(BoardFrame, TheBorderIsTheSameOnEverySideAndAtEverySize) {
    session::art::register_art();
    Engine engine;
    engine.screen() = {960, 540, 160.0f};
    GameObject& canvas = make_canvas(engine, "canvas");
    struct Size {
        float w, h;
    };
    const Size sizes[] = {{576.0f, 432.0f}, {240.0f, 120.0f}, {900.0f, 500.0f}};
    headless::OffscreenRenderer offscreen(960, 540);
    Band first;
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(static_cast<int>(s.w)) + "x" + std::to_string(static_cast<int>(s.h)));
        Board b;
        b.name = "board";
        b.size = {s.w, s.h};
        b.shown = true;
        BuiltBoard built = build_board(engine, &canvas, plain_style(), b);
        ASSERT_NE(built.panel, nullptr);
        engine.frame(1.0f / 60.0f);
        offscreen.render(engine);
        // The board is centred on the 960x540 screen, so its middle is (480, 270). The 576x432
        // board covers x 192 to 767 and y 54 to 485; the -1 picks the last pixel inside, not the
        // first one outside.
        const int left = static_cast<int>(480 - s.w / 2), right = static_cast<int>(480 + s.w / 2) - 1;
        const int top = static_cast<int>(270 - s.h / 2), bottom = static_cast<int>(270 + s.h / 2) - 1;
        // Half the height is the shorter half of every size here. The 240x120 board gives 58
        // steps, so no walk crosses the middle and meets the opposite side.
        const int steps = static_cast<int>(s.h / 2) - 2;
        const Band sides[4] = {
            band(offscreen, left, 270, 1, 0, steps), band(offscreen, right, 270, -1, 0, steps),
            band(offscreen, 480, top, 0, 1, steps), band(offscreen, 480, bottom, 0, -1, steps)};
        if (first.start < 0) {
            first = sides[0];
            std::filesystem::create_directories(KABLOOM_SCREENSHOT_DIR);
            offscreen.save_png(std::string(KABLOOM_SCREENSHOT_DIR) + "/board_frame_960x540.png");
        }
        // Without this floor a frame that was not drawn would pass, since sides with start -1 and
        // thickness 0 all agree.
        ASSERT_GE(first.thickness, 4) << "the frame shows";
        for (const Band& side : sides) {
            EXPECT_NEAR(side.start, first.start, 1);
            EXPECT_NEAR(side.thickness, first.thickness, 1);
        }
        // Remove the old board and run a frame before building the next size, so that the next
        // picture does not show both.
        engine.destroy(*built.panel);
        engine.frame(1.0f / 60.0f);
    }
}

}  // namespace
}  // namespace kb::kit

// The window loop on SDL's offscreen video driver: sizes, the frame loop, screenshots and adverts.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/render/advert_card.h"
#include "platform/sdl/window.h"
#include "support/temp_dir.h"
#include "support/test_world.h"

namespace kb::sdl {
namespace {

// Checks the parsing of window sizes, then opens SDL windows through `run_window` for a few frames
// at a time. The loop calls the test's callback once per frame, and the callback may load a scene,
// resize the window or push events before it runs the frame itself, with `engine.frame` or the
// bundle's tick. What it pushes waits in SDL's queue until the callback has returned, so the
// effect is looked for in a later call and `max_frames` has to leave room for it. Captured
// counters and sizes carry the results out to the checks made after the loop has ended.
TEST(ParseSize, ReadsWidthByHeight) {
    struct Case {
        const char* text;
        std::optional<std::pair<int, int>> size;
    };
    // Both numbers have to be there, be made of digits and be above zero, with nothing after the
    // second. 1x1 is the smallest size taken here, and 99999 shows that a well-formed number can
    // still be too large.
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
    // The part runs when the scene is built, so it notes the width the layout really had to work
    // with, not the one the screen has at the end.
    engine.scenes().add_part("Home", [&](Engine& e) { built_width = e.screen().width; });
    int ticks = 0;
    WindowOptions options;
    options.width = 640;
    options.height = 360;
    options.max_frames = 3;
    // The loop keeps the step between 0 and 0.1 s even if a frame takes longer, so a slow machine
    // does not make the game jump.
    const int rc = run_window(engine, options, [&](float dt) {
        EXPECT_GE(dt, 0.0f);
        EXPECT_LE(dt, 0.1f);
        // The count goes up after the comparison: the scene is asked for in the first call alone,
        // and three calls leave `ticks` at 3.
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

/// The window SDL made for `run_window` (the only one of this test program).
SDL_Window* the_window() {
    // SDL numbers windows from 1 and gives null for an id without a live window, so the search
    // passes over ids already used up. It finds something only while `run_window` has its window
    // open, which is why the tests call it from inside the frame callback.
    for (Uint32 id = 1; id < 64; ++id) {
        if (SDL_Window* w = SDL_GetWindowFromID(id))
            return w;
    }
    return nullptr;
}

TEST(RunWindow, AfterAResizeTheNextScreenIsLaidOutForTheNewSize) {
    Engine engine;
    std::vector<int> built_widths;
    engine.scenes().add_part("Home", [&](Engine& e) { built_widths.push_back(e.screen().width); });
    // Builds "Home" once before there is a window. That is entry 0 of `built_widths`; entry 1
    // comes from the load in the fourth call.
    engine.load_scene_now("Home");
    int ticks = 0;
    int width_before_load = 0;
    WindowOptions options;
    options.width = 640;
    options.height = 360;
    options.max_frames = 6;
    ASSERT_EQ(run_window(engine, options,
                         [&](float dt) {
                             ++ticks;
                             // Resized in the first call and looked at in the fourth, which gives
                             // the loop turns in between to take in the new size.
                             if (ticks == 1)
                                 SDL_SetWindowSize(the_window(), 800, 450);
                             if (ticks == 4) {
                                 // Read before the load is asked for: nothing in this scene lays
                                 // itself out again, so the screen must still be 640 wide although
                                 // the window is already 800.
                                 width_before_load = engine.screen().width;
                                 engine.load_scene("Home");
                             }
                             engine.frame(dt);
                         }),
              0);
    // The screen on display kept its layout (the picture was scaled); the next one has the new size.
    EXPECT_EQ(width_before_load, 640);
    // Stops here on a wrong count, since the next check reads entry 1.
    ASSERT_EQ(built_widths.size(), 2u);
    EXPECT_EQ(built_widths[1], 800);
    EXPECT_EQ(engine.screen().height, 450);
}

/// Places itself again on a resize, noting the screen sizes it was placed for.
struct Placer : Behaviour {
    std::string_view class_name() const override { return "Placer"; }
    // Answering true is what makes a resize reach the screen on display. The test above has no
    // such behaviour, and its screen keeps the old size until the next scene is built.
    bool relays_out() const override { return true; }
    // The engine's screen already has the new size when this is called, so a behaviour can place
    // itself straight from it.
    void relayout() override { sizes.push_back({engine().screen().width, engine().screen().height}); }
    std::vector<std::pair<int, int>> sizes;
};

TEST(RunWindow, AResizeAndF11LayTheScreenOnDisplayOutAgainForTheRealSize) {
    Engine engine;
    int built = 0;
    Ref<Placer> placer;
    engine.scenes().add_part("Home", [&](Engine& e) {
        ++built;
        // Kept outside the scene part so that the recorded sizes can be read after the loop; the
        // engine has to outlive those reads, as it does here.
        placer = &e.create_object("placer").add<Placer>();
    });
    engine.load_scene_now("Home");
    WindowOptions options;
    options.width = 640;
    options.height = 360;
    options.max_frames = 8;
    std::pair<int, int> after_resize;
    ASSERT_EQ(run_window(engine, options,
                         [&](float dt) {
                             // The count goes up as a frame is run, so it is still 0 in the first
                             // call: the resize comes in the second call and the key in the
                             // fourth.
                             const int frame = static_cast<int>(engine.time().frame_count);
                             if (frame == 1)
                                 SDL_SetWindowSize(the_window(), 800, 450);
                             if (frame == 3) {
                                 // Taken before F11 is pushed, as full screen changes the screen's
                                 // size again.
                                 after_resize = {engine.screen().width, engine.screen().height};
                                 // No window manager here: the size must be taken at the key itself.
                                 SDL_Event e{};
                                 e.type = SDL_KEYDOWN;
                                 e.key.keysym.sym = SDLK_F11;
                                 SDL_PushEvent(&e);
                             }
                             engine.frame(dt);
                         }),
              0);
    EXPECT_EQ(built, 1) << "the screen is placed again, not built again";
    EXPECT_EQ(after_resize, std::make_pair(800, 450));
    ASSERT_TRUE(placer);
    // A lower bound, because one change of size may lead to more than one placing. The checks pin
    // down the first size and the last, not how many came between.
    ASSERT_GE(placer->sizes.size(), 2u);
    EXPECT_EQ(placer->sizes.front(), std::make_pair(800, 450));
    // The offscreen driver's display is 1024 by 768.
    EXPECT_EQ(placer->sizes.back(), std::make_pair(1024, 768)) << "full screen at its real size";
    EXPECT_EQ(engine.screen().width, 1024);
}

TEST(RunWindow, ItClosesTellingTheSizeItWasLeftAt) {
    Engine engine;
    WindowOptions options;
    options.width = 640;
    options.height = 360;
    options.max_frames = 4;
    int closed_width = 0, closed_height = 0, calls = 0;
    // Starts as true so that the check for false at the end passes only if the callback has really
    // written it.
    bool closed_full = true;
    // Gets the size the window has at the end, 720 by 400 after the resize below, and not the 640
    // by 360 it was opened with.
    options.on_close = [&](int w, int h, bool full) {
        ++calls;
        closed_width = w;
        closed_height = h;
        closed_full = full;
    };
    int ticks = 0;
    ASSERT_EQ(run_window(engine, options,
                         [&](float dt) {
                             if (ticks++ == 0)
                                 SDL_SetWindowSize(the_window(), 720, 400);
                             engine.frame(dt);
                         }),
              0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(closed_width, 720);
    EXPECT_EQ(closed_height, 400);
    EXPECT_FALSE(closed_full);
}

TEST(RunWindow, FocusChangesReachTheGameAndSilenceTheSoundAtOnce) {
    Engine engine;
    WindowOptions options;
    options.width = 320;
    options.height = 180;
    options.max_frames = 4;
    std::vector<bool> focused_seen;
    int ticks = 0;
    // Carries the window's id as SDL's own window events do, so the loop can tell which window it
    // is about. SDL copies the event into its queue, so the local one may go at once.
    auto push_window_event = [](Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        e.window.windowID = SDL_GetWindowID(the_window());
        SDL_PushEvent(&e);
    };
    ASSERT_EQ(run_window(engine, options,
                         [&](float dt) {
                             ++ticks;
                             // Being minimized has to count as losing the focus, with no separate
                             // focus event sent.
                             if (ticks == 1)
                                 push_window_event(SDL_WINDOWEVENT_MINIMIZED);
                             if (ticks == 2) {
                                 // The sound must be off before this call runs the game's frame.
                                 // The game's own view of the focus is noted after `engine.frame`,
                                 // so the two are checked at different points.
                                 EXPECT_FALSE(engine.audio().focused()) << "silent before the game's frame";
                                 push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
                             }
                             engine.frame(dt);
                             focused_seen.push_back(engine.input().focused());
                         }),
              0);
    ASSERT_GE(focused_seen.size(), 3u);
    // Entry 0 is from the call that pushed the minimizing, which the loop had not handled yet.
    // Entry 1 shows the focus lost and entry 2 shows it back.
    EXPECT_TRUE(focused_seen[0]);
    EXPECT_FALSE(focused_seen[1]);
    EXPECT_TRUE(focused_seen[2]);
    EXPECT_TRUE(engine.audio().focused());
}

TEST(RunWindow, APortraitWindowGetsALandscapeScreenAcrossItsMiddleAndPointersFollowIt) {
    Engine engine;
    int built_width = 0, built_height = 0;
    int clicks = 0;
    engine.scenes().add_part("Home", [&](Engine& e) {
        built_width = e.screen().width;
        built_height = e.screen().height;
        // A button over the screen's top left quarter.
        GameObject& button = e.create_object("button");
        // Positions count from the middle of the screen with y upwards. On the 360 by 270 screen
        // the centre is (-90, 67.5) and the size 180 by 135, which covers x from 0 to 180 and y
        // from 0 to 135 measured from the top left.
        button.add_ui({0.25f * e.screen().width - 0.5f * e.screen().width, 0.25f * e.screen().height},
                      {0.5f * e.screen().width, 0.5f * e.screen().height});
        button.add_button().on_click = [&] { ++clicks; };
    });
    auto click = [](int x, int y) {
        // A click is a press and a release at the same place, so both are queued, in that order.
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
    };
    int ticks = 0;
    WindowOptions options;
    options.width = 360;
    options.height = 640;
    options.max_frames = 5;
    ASSERT_EQ(run_window(engine, options,
                         [&](float dt) {
                             ++ticks;
                             if (ticks == 1)
                                 engine.load_scene("Home");
                             if (ticks == 2)
                                 click(90, 60);  // the bar above the band: nothing there
                             // In the window this is (90, 245); less the band's start at 185 it is
                             // (90, 60) on the screen, inside the button.
                             if (ticks == 3)
                                 click(90, 185 + 60);  // the band starts at (640 - 270) / 2 = 185
                             engine.frame(dt);
                         }),
              0);
    // The screen takes the full width of 360 and three quarters of that as its height, 270, out of
    // the window's 640.
    EXPECT_EQ(built_width, 360);
    EXPECT_EQ(built_height, 270);
    const Viewport v = engine.viewport();
    EXPECT_EQ(v.surface_height, 640);
    EXPECT_FLOAT_EQ(v.y, 185.0f);
    EXPECT_EQ(clicks, 1);
}

/// Runs a 320x180 window on `world` as `options` say, with `key` pressed before the first frame.
int run_pressing(test::TestWorld& world, WindowOptions options, SDL_Keycode key) {
    options.width = 320;
    options.height = 180;
    int ticks = 0;
    return run_window(world.engine, options, [&](float dt) {
        if (ticks++ == 0) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = key;
            SDL_PushEvent(&e);
        }
        world.bundle().tick(world.engine, dt);
    });
}

TEST(RunWindow, F12SavesAScreenshotInTheDataFolder) {
    test::TestWorld world;
    WindowOptions options;
    options.max_frames = 3;
    ASSERT_EQ(run_pressing(world, options, SDLK_F12), 0);
    int shots = 0;
    // A name counts if it begins with "screenshot-" and ends in ".png"; each match adds one.
    // Exactly one is expected, so a single press must not save again in the frames that follow.
    for (const auto& entry : std::filesystem::directory_iterator(world.files().data_folder()))
        shots += entry.path().filename().string().rfind("screenshot-", 0) == 0 &&
                 entry.path().extension() == ".png";
    EXPECT_EQ(shots, 1);
}

TEST(RunWindow, WritesTheFrameStatisticsAtCloseWithTheFrameTimeLineShown) {
    test::TestWorld world;
    WindowOptions options;
    options.max_frames = 4;
    // Lies in the test world's own data folder, so it can be read back through the same files
    // object once the loop has closed.
    options.frame_stats_file = world.files().data_folder() + "/frames.json";
    ASSERT_EQ(run_pressing(world, options, SDLK_F3), 0);
    const std::optional<std::string> text = world.files().read_all(options.frame_stats_file);
    // Guards the reading of `*text` below when no file was written.
    ASSERT_TRUE(text);
    const auto j = nlohmann::json::parse(*text);
    EXPECT_EQ(j["frames"], 4);
    EXPECT_GT(j["largest_ms"].get<double>(), 0.0);
    // The times themselves depend on the machine, so what is checked is their order: median, 95th
    // and 99th percentile, largest.
    EXPECT_LE(j["median_ms"].get<double>(), j["p95_ms"].get<double>());
    EXPECT_LE(j["p95_ms"].get<double>(), j["p99_ms"].get<double>());
    EXPECT_LE(j["p99_ms"].get<double>(), j["largest_ms"].get<double>());
}

TEST(RunWindow, WhileAnAdvertIsInFrontOnlyItsCloseButtonTakesInput) {
    test::TestWorld world;
    int clicks = 0;
    GameObject& button = world.engine.create_object("button");
    // Reaches 200 pixels each way from the middle, more than the 320 by 180 window. Any click let
    // through, on the card or on its close button, would therefore raise `clicks`.
    button.add_ui({0, 0}, {400, 400});
    button.add_button().on_click = [&] { ++clicks; };
    std::shared_ptr<Advert> advert;
    world.ads().load_interstitial(
        "unit", AdRequest{},
        [&](std::shared_ptr<Advert> a, std::optional<AdError>) { advert = std::move(a); });
    // The advert is handed over by callback while the world is stepped, so `advert` stays null
    // until then.
    world.step(2);
    ASSERT_TRUE(advert);
    advert->show();
    world.step(1);
    ASSERT_NE(world.ads().showing(), nullptr);

    auto click = [](float x, float y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            // The close button's rectangle is in floats while mouse events carry whole pixels; the
            // fraction is dropped.
            e.button.x = static_cast<Sint32>(x);
            e.button.y = static_cast<Sint32>(y);
            SDL_PushEvent(&e);
        }
    };
    int ticks = 0;
    WindowOptions options;
    options.width = 320;
    options.height = 180;
    options.max_frames = 4;
    ASSERT_EQ(run_window(world.engine, options,
                         [&](float dt) {
                             ++ticks;
                             if (ticks == 1)
                                 click(160, 90);  // the game's button, behind the card
                             if (ticks == 2) {
                                 // The click on the middle of the card must neither close it nor
                                 // reach the game.
                                 EXPECT_NE(world.ads().showing(), nullptr);
                                 // Asked for inside the loop, where the screen has this window's
                                 // size, so that the click lands where the button is drawn.
                                 const SDL_FRect close = render::advert_close_rect(world.engine.screen());
                                 click(close.x + close.w / 2, close.y + close.h / 2);
                             }
                             world.bundle().tick(world.engine, dt);
                         }),
              0);
    EXPECT_EQ(world.ads().showing(), nullptr);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace kb::sdl

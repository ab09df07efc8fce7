// A game played in the real window loop (SDL's offscreen driver, real frame times, SDL mouse and key
// events through the window's input mapping) is recorded, then replayed headless to the same end.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "app/replay_digest.h"
#include "app/replay_file.h"
#include "app/replay_player.h"
#include "app/replay_recorder.h"
#include "app/runtime.h"
#include "app/settings.h"
#include "platform/core/engine.h"
#include "platform/headless/headless_driver.h"
#include "platform/sdl/window.h"
#include "support/temp_dir.h"

namespace kb::app {
namespace {

// ordered_json keeps keys in the order they were added, while json sorts them. Parsing the dump
// again gives one text for equal content: {"b":1,"a":2} becomes {"a":2,"b":1}, so lines can be
// compared as strings.
std::string line_of(const nlohmann::ordered_json& j) {
    return nlohmann::json::parse(j.dump()).dump();
}

/// The window pixel at the centre of the first shown button reading `text`, or (-1, -1).
SDL_Point button_point(Engine& engine, const std::string& text) {
    for (GameObject* o : engine.objects()) {
        if (o->is_destroyed() || !o->button() || !o->active_in_hierarchy())
            continue;
        const TextLabel* label = o->label_in_self_or_children();
        if (label && label->text == text) {
            // The rectangle is in the engine's screen coordinates, while mouse events carry window
            // pixels, so the centre is mapped to the surface before it is cut to whole numbers.
            const Vec2 p = engine.viewport().to_surface(engine.screen_rect(*o).centre);
            return {static_cast<int>(p.x), static_cast<int>(p.y)};
        }
    }
    return {-1, -1};
}

// SDL_PushEvent copies the event into SDL's queue, so a local is enough. The window loop picks it
// up later, through the same path as a real mouse.
void push_mouse(Uint32 type, SDL_Point at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = at.x;
    e.button.y = at.y;
    e.button.clicks = 1;
    SDL_PushEvent(&e);
}

void push_key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    // The scancode is derived from the keycode by the current layout, so both fields name the same
    // key.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

TEST(ReplayWindow, AWindowedGameWithInputReplaysHeadlessToTheSameDigest) {
    test::TempDir dir;
    const std::string file = dir.file("window.replay");
    ParsedSettings parsed = parse_settings(
        std::vector<std::string>{"--seed", "21", "--data-dir", dir.file("data"), "--size", "960x540"});
    ASSERT_FALSE(parsed.exit_code);
    const AppSettings& settings = parsed.settings;
    std::string recorded_screen, recorded_digest;
    {
        Runtime runtime(RuntimeConfig::from(settings));
        std::string error;
        std::unique_ptr<ReplayRecorder> recorder = ReplayRecorder::open(file, settings, runtime, error);
        ASSERT_NE(recorder, nullptr) << error;
        runtime.start(1.0f / 60.0f);
        Engine& engine = runtime.engine();
        // Through the menus with the mouse, then the bomber walks and drops a bomb by the keys.
        int frame = 0, step = 0, bomber_from = 0;
        sdl::WindowOptions options;
        options.width = 960;
        options.height = 540;
        // Ends the loop if a step never comes about, such as a button that does not show; the
        // check on `step` after the loop then fails instead of the test hanging.
        options.max_frames = 900;
        // Steps 0 and 1 click through the menus, 2 waits for the game scene, and 3 to 7 send five
        // key events, so 8 means done.
        options.keep_running = [&] { return step < 8; };
        const int status = sdl::run_window(engine, options, [&](float dt) {
            runtime.tick(dt);
            ++frame;
            // If the button is not there yet, `step` stays as it is and the next frame tries
            // again. Press and release are queued together, after this frame's tick.
            auto click = [&](const char* text) {
                const SDL_Point at = button_point(engine, text);
                if (at.x < 0)
                    return;
                push_mouse(SDL_MOUSEBUTTONDOWN, at);
                push_mouse(SDL_MOUSEBUTTONUP, at);
                ++step;
            };
            if (step == 0 && frame > 10 && engine.screen_name() == "Home") {
                click("Kabloom");
            } else if (step == 1 && engine.screen_name() == "home_bomb" && !engine.scene_load_pending()) {
                click("Fuzelo\n1 Player");
            } else if (step == 2 && engine.screen_name() == "bomber_Bando_Play") {
                // Key times count from this frame, as the menus take a varying number of frames.
                bomber_from = frame;
                ++step;
            } else if (step >= 3 && frame == bomber_from + 40 * (step - 2)) {
                // Step 3 falls 40 frames after the scene appears, step 4 after 80, and step 7
                // after 200. Odd steps press and even ones release: Right down and up, Space down
                // and up, then Up, which is still held when the run ends.
                const SDL_Keycode keys[] = {SDLK_RIGHT, SDLK_RIGHT, SDLK_SPACE, SDLK_SPACE, SDLK_UP};
                push_key(step % 2 == 1 ? SDL_KEYDOWN : SDL_KEYUP, keys[step - 3]);
                ++step;
            }
        });
        ASSERT_EQ(status, 0);
        ASSERT_GE(step, 8) << "the run reached the bomber and pressed its keys";
        // Closes the file while the engine still exists. The screen and digest are taken right
        // after, with no tick between, so they describe the state the recording ended in.
        recorder->finish();
        recorded_screen = line_of(headless::HeadlessDriver::screen_line(engine, runtime.services()));
        recorded_digest = line_of(state_digest(engine));
    }

    ReadReplay read = read_replay_file(file);
    ASSERT_TRUE(read.file) << (read.error ? read.error->message() : "");
    EXPECT_EQ(read.file->final_screen, recorded_screen);
    EXPECT_EQ(read.file->final_digest, recorded_digest);
    bool mouse = false, keys = false;
    for (const ReplayFile::Frame& f : read.file->frames) {
        for (const auto& e : f.events) {
            mouse = mouse || e[0] == "down";
            // The first word is tested before the third is read, since other events may have fewer
            // words. `key down Right` has Right at index 2.
            keys = keys || (e[0] == "key" && e[2] == "Right");
        }
    }
    EXPECT_TRUE(mouse && keys) << "the window's mouse and key events are in the file";

    test::TempDir scratch;
    // The replay has a new runtime and its own scratch folder, so what the recorded run left in
    // its data folder plays no part.
    Runtime runtime(RuntimeConfig::from(ReplayPlayer::settings_for(*read.file, settings, scratch.path())));
    ReplayPlayer player(*read.file, runtime);
    while (player.play_frame()) {
    }
    EXPECT_EQ(line_of(headless::HeadlessDriver::screen_line(runtime.engine(), runtime.services())),
              recorded_screen);
    EXPECT_EQ(line_of(state_digest(runtime.engine())), recorded_digest);
    // Makes sure the matching end is the game scene and not a menu that both runs were stuck in.
    EXPECT_EQ(runtime.engine().screen_name(), "bomber_Bando_Play");
}

}  // namespace
}  // namespace kb::app

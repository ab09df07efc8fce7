#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "app/headless_mode.h"
#include "app/replay_mode.h"
#include "app/replay_recorder.h"
#include "app/runtime.h"
#include "app/settings.h"

#ifdef KABLOOM_HAVE_WINDOW
#include "platform/sdl/window.h"
#endif

namespace {

#ifdef KABLOOM_HAVE_WINDOW
kb::sdl::WindowOptions window_options(const kb::app::AppSettings& settings) {
    kb::sdl::WindowOptions options;
    options.width = settings.width;
    options.height = settings.height;
    options.fullscreen = settings.fullscreen;
    options.frame_stats_file = settings.frame_stats;
    return options;
}
#endif

/// A replay in a window: the player watches, the frames come from the file.
int run_replay(const kb::app::AppSettings& settings) {
    if (settings.headless)
        return kb::app::run_replay(settings, {});
#ifdef KABLOOM_HAVE_WINDOW
    return kb::app::run_replay(settings, [](kb::app::Runtime& runtime, const kb::app::AppSettings& played,
                                            const std::function<bool()>& tick) {
        kb::sdl::WindowOptions options = window_options(played);
        options.watch_only = true;
        bool more = true;
        options.keep_running = [&more] { return more; };
        return kb::sdl::run_window(runtime.engine(), options, [&](float) { more = tick(); });
    });
#else
    std::cerr << "kabloom: this build has no window front end; play the replay with --headless\n";
    return 1;
#endif
}

/// The windowed program: the runtime driven by the SDL front end's loop.
int run_windowed(const kb::app::AppSettings& settings) {
#ifdef KABLOOM_HAVE_WINDOW
    kb::app::Runtime runtime(kb::app::RuntimeConfig::from(settings));
    // The player never sees the diagnostic log; whoever started the program does, on standard error.
    runtime.engine().log().set_sink([](const std::string& line) { std::cerr << line << '\n'; });
    std::unique_ptr<kb::app::ReplayRecorder> recorder;
    if (!settings.record.empty()) {
        std::string error;
        recorder = kb::app::ReplayRecorder::open(settings.record, settings, runtime, error);
        if (!recorder) {
            std::cerr << "kabloom: " << error << "\n";
            return 2;
        }
    }
    runtime.start(1.0f / 60.0f);
    const int status = kb::sdl::run_window(runtime.engine(), window_options(settings),
                                           [&runtime](float dt) { runtime.tick(dt); });
    if (recorder)
        recorder->finish();
    return status;
#else
    (void)settings;
    std::cerr << "kabloom: this build has no window front end; run it with --headless --script FILE\n";
    return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    kb::app::ParsedSettings parsed = kb::app::parse_settings(argc, argv);
    if (parsed.exit_code)
        return *parsed.exit_code;
    if (!parsed.settings.replay.empty())
        return run_replay(parsed.settings);
    if (parsed.settings.headless)
        return kb::app::run_headless(parsed.settings);
    return run_windowed(parsed.settings);
}

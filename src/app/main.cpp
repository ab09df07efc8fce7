#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "app/app_icon.h"
#include "app/headless_mode.h"
#include "app/log_output.h"
#include "app/replay_mode.h"
#include "app/replay_recorder.h"
#include "app/runtime.h"
#include "app/settings.h"
#include "app/window_memory.h"
#include "platform/services/device_settings.h"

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
    options.icon = [] {
        constexpr int kIconSize = 64;
        return kb::sdl::WindowIcon{kIconSize, kb::app::paint_app_icon(kIconSize).pixels()};
    };
    return options;
}

/// The window starts from the renderer choice the last run on this device found, and keeps what this
/// one finds.
void remember_renderer(kb::sdl::WindowOptions& options, kb::app::Runtime& runtime) {
    kb::DeviceSettings& device = runtime.services().device();
    options.remembered_renderer = device.renderer();
    options.on_renderer_found = [&device](const std::string& found) { device.set_renderer(found); };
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
        remember_renderer(options, runtime);
        bool more = true;
        options.keep_running = [&more] { return more; };
        return kb::sdl::run_window(runtime.engine(), options, [&](float) { more = tick(); });
    });
#else
    std::cerr << "kabloom: this build has no window front end; play the replay with --headless\n";
    return 1;
#endif
}

/// The windowed program: the runtime driven by the SDL front end's loop, in the window the last run left
/// unless the command line says otherwise.
int run_windowed(const kb::app::AppSettings& given) {
#ifdef KABLOOM_HAVE_WINDOW
    const kb::app::AppSettings settings = kb::app::with_remembered_window(given);
    kb::app::Runtime runtime(kb::app::RuntimeConfig::from(settings));
    const std::unique_ptr<kb::LogFile> log_file = kb::app::route_log(runtime.engine().log(), settings);
    std::unique_ptr<kb::app::ReplayRecorder> recorder;
    if (!settings.record.empty()) {
        std::string error;
        recorder = kb::app::ReplayRecorder::open(settings.record, settings, runtime, error);
        if (!recorder) {
            std::cerr << "kabloom: " << error << "\n";
            return 2;
        }
    }
    // The first screen is built in the window's first frame, so it is laid out for the size the window
    // really has (full screen, or what the window manager gave), not for the size asked for.
    kb::sdl::WindowOptions options = window_options(settings);
    remember_renderer(options, runtime);
    options.on_close = [&runtime](int width, int height, bool fullscreen) {
        runtime.services().device().set_window(width, height, fullscreen);
    };
    const int status =
        kb::sdl::run_window(runtime.engine(), options, [&runtime](float dt) { runtime.run_frame(dt); });
    if (recorder)
        recorder->finish();
    return status;
#else
    (void)given;
    std::cerr << "kabloom: this build has no window front end; run it with --headless --script FILE\n";
    return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    kb::app::ParsedSettings parsed = kb::app::parse_settings(argc, argv);
    if (parsed.exit_code)
        return *parsed.exit_code;
#ifdef KABLOOM_HAVE_WINDOW
    // Without a display the window would run on unseen until killed: say so at once instead.
    if (!parsed.settings.headless && !kb::sdl::display_available()) {
        std::cerr << "kabloom: no display could be opened. Run the script driver with --headless, or the "
                     "window on a virtual display with KABLOOM_XVFB=1 scripts/run.sh\n";
        return 1;
    }
#endif
    if (!parsed.settings.replay.empty())
        return run_replay(parsed.settings);
    if (parsed.settings.headless)
        return kb::app::run_headless(parsed.settings);
    return run_windowed(parsed.settings);
}

#include <iostream>
#include <string>

#include "app/headless_mode.h"
#include "app/runtime.h"
#include "app/settings.h"

#ifdef KABLOOM_HAVE_WINDOW
#include "platform/sdl/window.h"
#endif

namespace {

/// The windowed program: the runtime driven by the SDL front end's loop.
int run_windowed(const kb::app::AppSettings& settings) {
#ifdef KABLOOM_HAVE_WINDOW
    kb::app::Runtime runtime(kb::app::RuntimeConfig::from(settings));
    // The player never sees the diagnostic log; whoever started the program does, on standard error.
    runtime.engine().log().set_sink([](const std::string& line) { std::cerr << line << '\n'; });
    kb::sdl::WindowOptions options;
    options.width = settings.width;
    options.height = settings.height;
    options.fullscreen = settings.fullscreen;
    runtime.start(1.0f / 60.0f);
    return kb::sdl::run_window(runtime.engine(), options, [&runtime](float dt) { runtime.tick(dt); });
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
    if (parsed.settings.headless)
        return kb::app::run_headless(parsed.settings);
    return run_windowed(parsed.settings);
}

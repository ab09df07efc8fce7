/*
 * Runs a script without a window, from opening its input to returning the driver's status. The
 * order matters: the script and the recording are opened first, so that a bad path ends the run
 * before the runtime starts, and the recorder exists before `start` so that it is there for the
 * first frame. The driver then feeds the script to the engine and reports its commands to the
 * recorder.
 */
#include "app/headless_mode.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "app/replay_recorder.h"
#include "app/runtime.h"
#include "app/settings.h"
#include "platform/core/utf8.h"
#include "platform/headless/headless_driver.h"
#include "session/session_access.h"

#ifdef KABLOOM_HAVE_RENDER
#include "platform/headless/offscreen_renderer.h"
#endif

namespace kb::app {

int run_headless(const AppSettings& settings) {
    std::ifstream file;
    std::istream* script = &std::cin;
    if (!settings.script.empty() && settings.script != "-") {
        file.open(settings.script);
        if (!file) {
            std::cerr << "kabloom: cannot read the script \"" << valid_utf8(settings.script) << "\"\n";
            return headless::HeadlessDriver::kScriptFailed;
        }
        // `file` lives until the function returns, so the pointer holds for the whole run.
        script = &file;
    }
    Runtime runtime(RuntimeConfig::from(settings));
#ifdef KABLOOM_HAVE_RENDER
    // `screenshot FILE` draws the frame offscreen, with the same drawing code as the window.
    headless::install_screenshot_writer(runtime.engine());
#endif
    std::unique_ptr<ReplayRecorder> recorder;
    if (!settings.record.empty()) {
        std::string error;
        recorder = ReplayRecorder::open(settings.record, settings, runtime, error);
        if (!recorder) {
            std::cerr << "kabloom: " << valid_utf8(error) << "\n";
            return headless::HeadlessDriver::kScriptFailed;
        }
    }
    runtime.start(settings.dt);
    headless::HeadlessDriver driver(runtime.engine(), runtime.services(), settings.dt, std::cout, std::cerr);
    driver.set_realtime(settings.realtime);
    driver.set_default_state_class(session::kSessionClass);
    if (recorder)
        driver.set_action_listener(
            [&recorder](const std::vector<std::string>& w) { recorder->note_command(w); });
    const int status = driver.run(*script);
    // The recording is finished whatever the status, so a script that failed midway still gets its
    // closing step.
    if (recorder)
        recorder->finish();
    return status;
}

}  // namespace kb::app

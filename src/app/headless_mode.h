#pragma once

namespace kb::app {

struct AppSettings;

/// The program's headless mode: builds the runtime from the settings, starts it like the program (loads
/// "Home", runs one frame) and runs the settings' script ("-" or empty: standard input) with the headless
/// driver. Returns the exit status.
int run_headless(const AppSettings& settings);

}  // namespace kb::app

#pragma once

#include <functional>

namespace kb::app {

struct AppSettings;
class Runtime;

/// Runs `tick` once per frame in a window of the size `played` names (the recorded picture's) until it
/// returns false or the window is closed (the player watches: no input reaches the game); returns the
/// window's exit status.
using ReplayWindow =
    std::function<int(Runtime& runtime, const AppSettings& played, const std::function<bool()>& tick)>;

/// `kabloom --replay FILE`: plays the replay (with `window` at its recorded pace, or headless, when
/// `window` is empty, as fast as it can), then prints the `screen` line and the state digest. Exit status
/// 0 when they match the recording's, 1 when they differ (or the window was closed early), 2 when the file
/// cannot be played (unreadable, another version's, damaged: the reason on standard error).
int run_replay(const AppSettings& settings, const ReplayWindow& window);

}  // namespace kb::app

#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/time.h"

namespace kb {
class Engine;
}

namespace kb::app {

struct AppSettings;
class Runtime;

/// Records a run into a replay file (see `ReplayFile`): the header when it opens, then every tick of the
/// runtime's loop with the input, advert actions and script commands that reached the game before it.
/// Lines are kept in memory and written out at the end and on each scene change, so a frame never waits
/// for the disk. The file is written under FILE.part and renamed into place when the recording finishes.
/// The online battle is not recorded: when a battle screen opens, one log line says so and the recording
/// finishes there.
class ReplayRecorder {
  public:
    /// Opens `path` for a run of `runtime` (made from `settings`, not yet started) and hooks into its loop.
    /// Null, with `error` set, when the file cannot be written.
    static std::unique_ptr<ReplayRecorder> open(const std::string& path, const AppSettings& settings,
                                                Runtime& runtime, std::string& error);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    /// A headless script command that changes the game other than through its input (`load`, `pref set`).
    void note_command(const std::vector<std::string>& words);
    /// Writes the run's last `screen` line and digest, closes the file and unhooks. Safe to call twice.
    void finish();
    /// True once finished (at the end, or at a battle screen).
    bool finished() const { return finished_; }

  private:
    ReplayRecorder(std::string path, Runtime& runtime);
    void write_header(const AppSettings& settings);
    void before_tick(Engine& engine, float real_delta);
    void after_tick(Engine& engine);
    void flush();

    std::string path_;
    std::ofstream out_;
    Runtime& runtime_;
    std::string buffer_;
    std::vector<std::string> actions_;  // advert actions and commands since the last tick
    long frames_ = 0;
    Screen screen_;  // the screen laid out
    Screen asked_;   // the screen the window asked for (laid out once the scene on display can be)
    int surface_width_ = 0, surface_height_ = 0;
    std::string screen_name_;
    bool finished_ = false;
    /// The input still pending that earlier ticks wrote already: a tick with an advert in front runs no
    /// frame, so its events wait for the next frame, and each is written once.
    struct Written {
        std::size_t pointer = 0, keys = 0, focus = 0;
        float wheel = 0.0f;
    } written_;
};

}  // namespace kb::app

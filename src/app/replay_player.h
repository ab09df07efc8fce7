#pragma once

#include <cstddef>
#include <optional>

#include "app/replay_file.h"
#include "platform/core/time.h"

namespace kb::app {

struct AppSettings;
class Runtime;

/// Plays a replay's frames into a runtime built from the settings the replay carries: each frame's events
/// reach the game as they did when it was recorded, then the frame runs with its recorded frame time.
class ReplayPlayer {
  public:
    /// `base` with the replay's seed, picture size and recorded settings, and its private folder set to
    /// `private_dir` (a fresh folder: the player's own progress is not touched by a replay).
    static AppSettings settings_for(const ReplayFile& file, AppSettings base, const std::string& private_dir);

    /// Takes the runtime before its start: stores the recorded preferences and sets the recorded screen.
    ReplayPlayer(const ReplayFile& file, Runtime& runtime);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    /// Plays the next frame (the first starts the runtime); false when every frame has run.
    bool play_frame();
    std::size_t frames_played() const { return next_; }
    std::size_t frame_count() const { return file_.frames.size(); }
    /// Sets the engine's surface back to the recorded picture's size (after a window showed the replay).
    void restore_surface();
    /// The recorded frame time of the next frame, 0 at the end.
    float next_dt() const { return next_ < file_.frames.size() ? file_.frames[next_].dt : 0.0f; }

  private:
    void apply(const std::vector<std::string>& event);

    const ReplayFile& file_;
    Runtime& runtime_;
    std::size_t next_ = 0;
    std::optional<Screen> layout_;
    int surface_width_ = 0, surface_height_ = 0;  // the recorded picture's size so far  // the screen the
                                                  // scene built in this frame is laid out for
};

}  // namespace kb::app

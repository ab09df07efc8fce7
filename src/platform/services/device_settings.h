#pragma once

#include <string>
#include <string_view>

namespace kb {

class FileStorage;
class Log;

/// How the on-screen direction pad and action button show.
enum class TouchControls {
    automatic,  ///< hidden once a key or gamepad button acts, shown again at the next touch or click
    on,         ///< always shown
    off,        ///< never shown (their keys still work)
};

/// The player's own settings of this device that the game rules keep no key for: the touch controls, the
/// master volume and the window. They live in a small text file of their own in the data folder (one
/// `name value` line each), written whole and renamed into place at every change, and never in the
/// preference store, whose keys the rules name. A missing, unreadable or damaged file, or a line that
/// makes no sense, leaves the defaults.
class DeviceSettings {
  public:
    /// File name inside the data folder.
    static constexpr const char* kFileName = "settings.txt";
    /// The master volume moves in steps of this many percent.
    static constexpr int kVolumeStep = 10;
    /// The largest window side remembered, in pixels (as `--size` accepts).
    static constexpr int kMaxWindowSide = 16384;

    /// Reads the file in `files`' data folder; `log` gets a line when a change cannot be written.
    DeviceSettings(const FileStorage& files, Log& log);
    DeviceSettings(const DeviceSettings&) = delete;
    DeviceSettings& operator=(const DeviceSettings&) = delete;

    TouchControls touch_controls() const { return touch_controls_; }
    /// Master volume in percent: 0 to 100 in steps of `kVolumeStep`.
    int volume_percent() const { return volume_percent_; }
    /// The master volume as the audio takes it, from 0 to 1.
    float volume() const { return static_cast<float>(volume_percent_) / 100.0f; }
    /// The window size last used, in window coordinates; 0 by 0 when none was stored.
    int window_width() const { return window_width_; }
    int window_height() const { return window_height_; }
    bool fullscreen() const { return fullscreen_; }
    /// What the window's renderer choice found on this device's display, as it wrote it (one line);
    /// empty when nothing was stored.
    const std::string& renderer() const { return renderer_; }

    /// Each setter stores the whole file when the value changed; an out-of-range value is brought within
    /// range first (the volume to the nearest step, a window side to 1 to `kMaxWindowSide`).
    void set_touch_controls(TouchControls mode);
    void set_volume_percent(int percent);
    void set_window(int width, int height, bool fullscreen);
    /// A line longer than `kMaxRendererText` or with a line break in it is not stored.
    void set_renderer(std::string_view text);
    static constexpr std::size_t kMaxRendererText = 512;

    /// The file's path.
    const std::string& path() const { return path_; }

    /// "auto", "on" or "off".
    static std::string_view touch_controls_name(TouchControls mode);

  private:
    void read(std::string_view text);
    void save();

    const FileStorage& files_;
    Log& log_;
    std::string path_;
    TouchControls touch_controls_ = TouchControls::automatic;
    int volume_percent_ = 100;
    int window_width_ = 0;
    int window_height_ = 0;
    bool fullscreen_ = false;
    std::string renderer_;
};

}  // namespace kb

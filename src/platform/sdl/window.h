#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kb {
class Engine;
}

namespace kb::sdl {

/// A square picture for the window's title bar and task switcher: 0xAARRGGBB pixels, rows top to bottom.
struct WindowIcon {
    int size = 0;
    std::vector<std::uint32_t> pixels;
};

struct WindowOptions {
    int width = 1280;  ///< window size in screen coordinates
    int height = 720;
    bool fullscreen = false;
    std::string title = "Kabloom";
    /// Stops after this many frames (smoke runs, tests); 0 runs until the window is closed.
    int max_frames = 0;
    /// The player watches (a replay plays): no input reaches the game or an advert, and the engine's screen
    /// stays as the game set it (the window only letterboxes it).
    bool watch_only = false;
    /// Asked after each frame; the loop ends when it answers false. Empty: runs on.
    std::function<bool()> keep_running;
    /// Called once, right after the first frame is on screen (start-up measurements); may be empty.
    std::function<void()> on_first_frame;
    /// Paints the window's icon; called once after the first frame is on screen, so painting it never
    /// delays the first picture. May be empty (the desktop's default icon).
    std::function<WindowIcon()> icon;
    /// Called once as the window closes with its size out of full screen (window coordinates) and whether
    /// it was full screen, for the next run to open the same; may be empty.
    std::function<void(int width, int height, bool fullscreen)> on_close;
    /// What an earlier run's renderer choice found (`RememberedRenderer::text`); empty when none.
    std::string remembered_renderer;
    /// Called once the renderer is made, with what its choice found when that differs from
    /// `remembered_renderer`, for the next run to start from; may be empty.
    std::function<void(const std::string&)> on_renderer_found;
    /// Where to write the frame work's median, p95, p99 and largest (JSON) when the window closes; empty:
    /// nowhere.
    std::string frame_stats_file;
};

/// "1280x720" as width and height; nothing for malformed text or a side outside 1 to 16384.
std::optional<std::pair<int, int>> parse_size(std::string_view text);

/// True when a window can be shown on a display: SDL's video starts on a driver other than its
/// invisible ones (offscreen, dummy), or on one of those because SDL_VIDEODRIVER asked for it by name
/// (tests, screenshots). Without a display SDL would otherwise open an invisible window that runs on
/// unseen.
bool display_available();

/// Opens the window and runs the loop until it is closed. Every frame: SDL events become the engine's
/// input (F3 shows or hides the frame-time line, F11 toggles full screen, F12 saves a screenshot in the
/// data folder; while an advert is in front
/// only its close button takes input), then `tick` runs with the real frame time in seconds (an empty
/// `tick` runs `engine.frame`), then the requested sounds play and the frame is drawn. The engine's screen
/// is the landscape screen that fits the window's drawable (high-DPI aware; see `Viewport`), drawn
/// letterboxed in it, with pointer positions mapped through the same placement; after a resize the
/// current screen is scaled to fit the window and the next one is laid out for the new size. A frame's
/// work is the time from its events until it is presented (with vsync on, that includes the wait for the
/// display). Returns 0 after a normal close, 1 when no window could be opened.
int run_window(Engine& engine, const WindowOptions& options, const std::function<void(float)>& tick);

}  // namespace kb::sdl

#include "platform/sdl/window.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include <SDL.h>

#include "platform/core/engine.h"
#include "platform/core/frame_stats.h"
#include "platform/headless/offscreen_renderer.h"
#include "platform/render/advert_card.h"
#include "platform/render/frame_renderer.h"
#include "platform/sdl/frame_overlay.h"
#include "platform/sdl/input_mapper.h"
#include "platform/sdl/opening_sound.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/services/ad_network.h"
#include "platform/services/file_storage.h"
#include "platform/services/services.h"

namespace kb::sdl {

namespace {

void set_window_icon(SDL_Window* window, const WindowIcon& icon) {
    if (icon.size <= 0 || icon.pixels.size() != static_cast<std::size_t>(icon.size) * icon.size)
        return;
    // The pixels are SDL's ARGB8888 in the machine's own byte order; SDL copies them.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.pixels.data()), icon.size,
                                           icon.size, 32, icon.size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

// A frame longer than this (a stall, a dragged window) counts as this long, so nothing jumps.
constexpr float kMaxFrameSeconds = 0.1f;

// One deleter serves both handle types by overload. A renderer has to be destroyed before its
// window, so `run_window` declares it after the window and resets it first.
struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

/// The window's drawable in pixels and the landscape screen to lay the next scene out for in it.
struct Measured {
    Screen screen;
    // Starting at 1 rather than 0 leaves usable sizes if SDL does not fill them in.
    int drawable_width = 1, drawable_height = 1;
    float pixels_per_point = 1.0f;  // drawable pixels per window coordinate (high-DPI displays)
};

// The window size is in screen coordinates and the renderer's output size in pixels; their ratio
// links the two. A 1280-wide window with a 2560-pixel drawable gives 2 pixels per point, and a
// display of 96 dots per inch then counts as 192.
Measured measure(SDL_Window* window, SDL_Renderer* renderer) {
    Measured m;
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &m.drawable_width, &m.drawable_height);
    m.pixels_per_point = static_cast<float>(m.drawable_width) / static_cast<float>(std::max(1, ww));
    const Viewport::Size size = Viewport::landscape_screen(m.drawable_width, m.drawable_height);
    m.screen.width = size.width;
    m.screen.height = size.height;
    // An unknown display, a failed query or a density of zero or less all end in the 96 fallback.
    float ddpi = 0.0f;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &ddpi, nullptr, nullptr) != 0 || ddpi <= 0.0f)
        ddpi = 96.0f;
    // The display reports dots per inch of screen coordinates; the drawable may have more pixels.
    m.screen.dpi = ddpi * m.pixels_per_point;
    return m;
}

// Returns an empty path when the engine has no file service, which the F12 branch takes as no
// screenshot. The stamp is local time to the second, so two shots within one second get the same
// path. Its 15 characters and the closing NUL fit the buffer.
std::string screenshot_path(const Engine& engine) {
    const Services* services = engine.services();
    if (!services || !services->files)
        return {};
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return services->files->data_folder() + "/screenshot-" + stamp + ".png";
}

bool is_fullscreen(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// All four edges count as inside: with x = 10 and w = 20, both 10 and 30 are hits.
bool inside(const SDL_FRect& r, float x, float y) {
    return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h;
}

}  // namespace

std::optional<std::pair<int, int>> parse_size(std::string_view text) {
    auto x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    int w = 0, h = 0;
    auto a = text.substr(0, x), b = text.substr(x + 1);
    auto ra = std::from_chars(a.data(), a.data() + a.size(), w);
    auto rb = std::from_chars(b.data(), b.data() + b.size(), h);
    // Both numbers must use up their whole part, so "1280x720x2" fails at the second "x" and "1280
    // x720" at the space. A number too big for an int is reported through `ec`, and a negative one
    // parses but falls to the range check below.
    if (a.empty() || b.empty() || ra.ec != std::errc{} || ra.ptr != a.data() + a.size() ||
        rb.ec != std::errc{} || rb.ptr != b.data() + b.size())
        return std::nullopt;
    if (w < 1 || h < 1 || w > 16384 || h > 16384)
        return std::nullopt;
    return std::make_pair(w, h);
}

bool display_available() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver ? driver : "";
    const bool invisible = name == "offscreen" || name == "dummy";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return !invisible || (asked != nullptr && *asked != '\0');
}

int run_window(Engine& engine, const WindowOptions& options, const std::function<void(float)>& tick) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        SDL_Log("kabloom: cannot start video: %s", SDL_GetError());
        return 1;
    }
    // Rendering follows the window's real pixels; the picture is smoothed when scaled.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    auto open = [&](Uint32 with) {
        return SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.width, options.height, flags | with);
    };
    const Uint32 choice = renderer_choice_window_flags(options.remembered_renderer);
    std::unique_ptr<SDL_Window, SdlDeleter> window(open(choice));
    if (!window && choice != 0)
        window.reset(open(0));
    if (!window) {
        SDL_Log("kabloom: cannot open a window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        return 1;
    }
    std::string found = options.remembered_renderer;
    std::unique_ptr<SDL_Renderer, SdlDeleter> renderer(
        create_renderer(window.get(), options.remembered_renderer, &found));
    if (found != options.remembered_renderer && options.on_renderer_found)
        options.on_renderer_found(found);
    if (!renderer) {
        SDL_Log("kabloom: cannot make a renderer: %s", SDL_GetError());
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        return 1;
    }

    // A resize lays the screen on display out again (or, where it cannot, the next one) for the new size.
    Measured measured = measure(window.get(), renderer.get());
    if (!options.watch_only)
        engine.screen() = measured.screen;
    engine.set_surface_size(measured.drawable_width, measured.drawable_height);
    // The size the window has out of full screen, remembered for the next run.
    int windowed_width = options.width, windowed_height = options.height;
    auto take_size = [&](bool remember_window) {
        if (remember_window && !is_fullscreen(window.get()))
            SDL_GetWindowSize(window.get(), &windowed_width, &windowed_height);
        measured = measure(window.get(), renderer.get());
        if (!options.watch_only)
            engine.resize_screen(measured.screen);
        engine.set_surface_size(measured.drawable_width, measured.drawable_height);
    };
    headless::install_screenshot_writer(engine);

    {
        render::FrameRenderer frame(renderer.get());
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
            frame.set_prescale(true);
        // Opened once the first frame is on screen: its thread (trying each sound driver) would otherwise
        // share the processor with the first frame. Sounds asked for before wait in the engine's queue.
        std::optional<OpeningSound> sound;
        FrameStats frame_stats;
        FrameOverlay overlay(renderer.get());
        bool show_overlay = false;
        InputMapper input;
        input.open_controllers();
        std::size_t missing_reported = 0;
        Uint64 last = SDL_GetPerformanceCounter();
        const double ticks_per_second = static_cast<double>(SDL_GetPerformanceFrequency());
        bool running = true;
        for (int frames = 0; running && (options.max_frames <= 0 || frames < options.max_frames); ++frames) {
            const Uint64 frame_start = SDL_GetPerformanceCounter();
            AdNetwork* ads = engine.services() ? engine.services()->ads : nullptr;
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) {
                    running = false;
                } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    take_size(true);
                } else if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                                         e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                                                         e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)) {
                    const bool focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                    // Silent at once, also behind an advert (when no game frame runs to take the event).
                    engine.audio().set_focused(focused);
                    if (!options.watch_only) {
                        if (!focused)
                            input.release_all(engine.input());
                        engine.input().queue(FocusEvent{focused});
                    }
                } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) {
                    show_overlay = !show_overlay;
                } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                    SDL_SetWindowFullscreen(window.get(),
                                            is_fullscreen(window.get()) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    // Without a window manager no size event may follow: the new size is taken here too.
                    take_size(false);
                } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12 && !e.key.repeat) {
                    const std::string path = screenshot_path(engine);
                    if (!path.empty() && engine.capture_screenshot(path))
                        SDL_Log("kabloom: screenshot saved to %s", path.c_str());
                } else if (options.watch_only) {
                    // A replay plays: what the player does here reaches nothing.
                } else if (ads && ads->showing()) {
                    // The advert card is in front: only its close button (or Escape) reaches it.
                    const SDL_FRect close = render::advert_close_rect(engine.screen());
                    const Vec2 at = pointer_on_screen(e, engine.viewport(), measured.pixels_per_point);
                    const bool click = e.type == SDL_MOUSEBUTTONUP && e.button.which != SDL_TOUCH_MOUSEID &&
                                       inside(close, at.x, at.y);
                    const bool touch = e.type == SDL_FINGERUP && inside(close, at.x, at.y);
                    const bool escape = e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE;
                    if (click || touch || escape)
                        ads->close();
                    if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED)
                        input.handle(e, engine.input(), engine.viewport(), measured.pixels_per_point);
                } else {
                    input.handle(e, engine.input(), engine.viewport(), measured.pixels_per_point);
                }
            }

            const Uint64 now = SDL_GetPerformanceCounter();
            const float dt = std::min(kMaxFrameSeconds, static_cast<float>((now - last) / ticks_per_second));
            last = now;
            if (tick)
                tick(dt);
            else
                engine.frame(dt);

            if (sound)
                sound->update(engine.audio());
            frame.draw(engine);
            if (show_overlay)
                overlay.draw(frame_stats, frame_start / ticks_per_second);
            SDL_RenderPresent(renderer.get());
            // Renderers queue their drawing and a GL driver on the processor draws at the swap, so the
            // frame's work ends once it is presented.
            const Uint64 shown = SDL_GetPerformanceCounter();
            frame_stats.add((shown - frame_start) * 1000.0 / ticks_per_second, shown / ticks_per_second);
            if (frames == 0 && options.on_first_frame)
                options.on_first_frame();
            if (frames == 0)
                sound.emplace();
            if (frames == 0 && options.icon)
                set_window_icon(window.get(), options.icon());
            if (frame.missing().size() != missing_reported) {
                for (const std::string& name : frame.missing())
                    SDL_Log("kabloom: missing art %s", name.c_str());
                missing_reported = frame.missing().size();
            }

            // Vsync paces the loop on most systems; this holds it to the target rate everywhere else.
            const int target = std::max(1, engine.time().target_frame_rate);
            const double spent = (SDL_GetPerformanceCounter() - frame_start) / ticks_per_second;
            const double wait = 1.0 / target - spent;
            if (wait > 0.001)
                SDL_Delay(static_cast<Uint32>(wait * 1000.0));
            if (options.keep_running && !options.keep_running())
                running = false;
            // The game's own Quit ends the loop as closing the window does.
            if (engine.quit_requested())
                running = false;
        }
        if (!options.frame_stats_file.empty()) {
            const Services* services = engine.services();
            if (!services || !services->files ||
                !services->files->write_all(options.frame_stats_file, frame_stats.summary_json() + "\n"))
                SDL_Log("kabloom: cannot write the frame statistics to %s", options.frame_stats_file.c_str());
        }
    }

    if (options.on_close)
        options.on_close(windowed_width, windowed_height, is_fullscreen(window.get()));
    // A fresh writer: the old one's renderer was made while the window was open.
    headless::install_screenshot_writer(engine);
    renderer.reset();
    window.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    return 0;
}

}  // namespace kb::sdl

#include "platform/sdl/renderer_choice.h"

#include <cstring>
#include <string>
#include <vector>

namespace kb::sdl {

namespace {

// The GL constant for glGetString's renderer name.
constexpr unsigned kGlRenderer = 0x1F01;

/// The renderer name of the GL context current now; empty when it cannot be read.
std::string current_gl_renderer() {
    using GetString = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

/// The GL renderer's name of an SDL renderer drawing with GL; empty for any other.
std::string gl_renderer_name(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return {};
    // SDL's GL renderers leave their context current once made.
    return current_gl_renderer();
}

/// The GL renderer's name of a bare GL context made on a GL window (no renderer of SDL's is made, so
/// none of its shaders is compiled); empty for another window or when no context can be made.
std::string probed_gl_name(SDL_Window* window) {
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0)
        return {};
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        return {};
    const std::string name = current_gl_renderer();
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    return name;
}

/// The driver's choice is asked for in SDL's own variable.
bool driver_asked() {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return asked && *asked;
}

/// Tabs and line ends would break the remembered line apart: each becomes a space.
std::string one_field(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

constexpr std::string_view kSoftwareGl = "software_gl";
constexpr std::string_view kAcceleratedGl = "accelerated_gl";

/// What `remembered` says of the display windows open on now; nothing when it was found on another.
std::optional<RememberedRenderer> remembered_here(std::string_view remembered) {
    std::optional<RememberedRenderer> memory = RememberedRenderer::parse(remembered);
    if (!memory || memory->display != current_display())
        return std::nullopt;
    return memory;
}

}  // namespace

std::string RememberedRenderer::text() const {
    return std::string(software_gl ? kSoftwareGl : kAcceleratedGl) + '\t' + one_field(display) + '\t' +
           one_field(gl_name);
}

std::optional<RememberedRenderer> RememberedRenderer::parse(std::string_view text) {
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
        const std::size_t tab = text.find('\t', at);
        fields.push_back(text.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos)
            break;
        at = tab + 1;
    }
    if (fields.size() != 3 || (fields[0] != kSoftwareGl && fields[0] != kAcceleratedGl) || fields[1].empty())
        return std::nullopt;
    return RememberedRenderer{std::string(fields[1]), fields[0] == kSoftwareGl, std::string(fields[2])};
}

std::string current_display() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const char* screen = SDL_GetDisplayName(0);
    std::string display = driver ? driver : "";
    display += ' ';
    display += wayland && *wayland && display.starts_with("wayland") ? wayland : (x11 ? x11 : "");
    display += ' ';
    display += screen ? screen : "";
    return one_field(display);
}

bool is_software_gl(std::string_view name) {
    for (std::string_view word : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (name.find(word) != std::string_view::npos)
            return true;
    }
    return false;
}

Uint32 renderer_choice_window_flags(std::string_view remembered) {
    if (driver_asked())
        return 0;
    const std::optional<RememberedRenderer> memory = remembered_here(remembered);
    return memory && memory->software_gl ? 0u : static_cast<Uint32>(SDL_WINDOW_OPENGL);
}

SDL_Renderer* create_renderer(SDL_Window* window, std::string_view remembered, std::string* found) {
    // SDL's software renderer draws into the window's surface, which SDL otherwise stands in for with a
    // texture of a GL renderer of its own: a second drawing of each frame, the GL driver's start and its
    // memory. The window system's own image is shown instead (a setting made outside still holds).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    const bool choose = !driver_asked();
    const std::optional<RememberedRenderer> memory = choose ? remembered_here(remembered) : std::nullopt;
    SDL_Renderer* renderer = nullptr;
    if (memory && memory->software_gl) {
        // Asking again would start the GL driver only to hear the same.
        SDL_Log(
            "kabloom: GL draws on the processor here (%s, found by an earlier run); drawing with SDL's "
            "software renderer",
            memory->gl_name.c_str());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (renderer)
            SDL_Log("kabloom: renderer software");
        return renderer;
    }
    // A GL that draws on the processor is told from a bare context where the window is a GL one (and
    // nothing is remembered), else from the accelerated renderer once made.
    std::string processor_gl = choose && !memory ? probed_gl_name(window) : std::string();
    if (!is_software_gl(processor_gl)) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer && choose) {
            processor_gl = gl_renderer_name(renderer);
            if (is_software_gl(processor_gl)) {
                SDL_DestroyRenderer(renderer);
                renderer = nullptr;
            }
        }
    }
    if (is_software_gl(processor_gl))
        SDL_Log("kabloom: GL draws on the processor (%s); drawing with SDL's software renderer",
                processor_gl.c_str());
    if (found && !processor_gl.empty())
        *found = RememberedRenderer{current_display(), is_software_gl(processor_gl), processor_gl}.text();
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (SDL_RendererInfo info{}; renderer && SDL_GetRendererInfo(renderer, &info) == 0)
        SDL_Log("kabloom: renderer %s", info.name);
    return renderer;
}

}  // namespace kb::sdl

#include "platform/sdl/renderer_choice.h"

#include <cstring>
#include <string>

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

}  // namespace

bool is_software_gl(std::string_view name) {
    for (std::string_view word : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (name.find(word) != std::string_view::npos)
            return true;
    }
    return false;
}

Uint32 renderer_choice_window_flags() {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return asked && *asked ? 0u : static_cast<Uint32>(SDL_WINDOW_OPENGL);
}

SDL_Renderer* create_renderer(SDL_Window* window) {
    // SDL's software renderer draws into the window's surface, which SDL otherwise stands in for with a
    // texture of a GL renderer of its own: a second drawing of each frame, the GL driver's start and its
    // memory. The window system's own image is shown instead (a setting made outside still holds).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool choose = !(asked && *asked);
    // A GL that draws on the processor is told from a bare context where the window is a GL one, else
    // from the accelerated renderer once made.
    std::string processor_gl = choose ? probed_gl_name(window) : std::string();
    SDL_Renderer* renderer = nullptr;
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
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (SDL_RendererInfo info{}; renderer && SDL_GetRendererInfo(renderer, &info) == 0)
        SDL_Log("kabloom: renderer %s", info.name);
    return renderer;
}

}  // namespace kb::sdl

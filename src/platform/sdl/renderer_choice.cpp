#include "platform/sdl/renderer_choice.h"

#include <cstring>
#include <string>

namespace kb::sdl {

namespace {

// The GL constant for glGetString's renderer name.
constexpr unsigned kGlRenderer = 0x1F01;

/// The GL renderer's name of an SDL renderer drawing with GL; empty for any other.
std::string gl_renderer_name(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return {};
    // SDL's GL renderers leave their context current once made.
    using GetString = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

}  // namespace

bool is_software_gl(std::string_view name) {
    for (std::string_view word : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (name.find(word) != std::string_view::npos)
            return true;
    }
    return false;
}

SDL_Renderer* create_renderer(SDL_Window* window) {
    // SDL's software renderer draws into the window's surface, which SDL otherwise stands in for with a
    // texture of a GL renderer of its own: a second drawing of each frame, the GL driver's start and its
    // memory. The window system's own image is shown instead (a setting made outside still holds).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (renderer && !(asked && *asked)) {
        const std::string gl = gl_renderer_name(renderer);
        if (is_software_gl(gl)) {
            SDL_Log("kabloom: GL draws on the processor (%s); drawing with SDL's software renderer",
                    gl.c_str());
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
    }
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (SDL_RendererInfo info{}; renderer && SDL_GetRendererInfo(renderer, &info) == 0)
        SDL_Log("kabloom: renderer %s", info.name);
    return renderer;
}

}  // namespace kb::sdl

#include "platform/sdl/renderer_choice.h"

#include <gtest/gtest.h>

namespace kb::sdl {
namespace {

TEST(RendererChoice, TellsGlThatDrawsOnTheProcessor) {
    struct Case {
        const char* name;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_software_gl(c.name), c.software) << c.name;
}

TEST(RendererChoice, MakesARendererForAPlainWindowAndForOneOpenedForTheChoice) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The window as the front end opens it (a GL one where the driver allows it), and a plain one.
    for (const Uint32 flags : {renderer_choice_window_flags(), 0u}) {
        SCOPED_TRACE(flags);
        SDL_Window* window = SDL_CreateWindow("choice", 0, 0, 64, 48, flags);
        if (!window && flags != 0)
            window = SDL_CreateWindow("choice", 0, 0, 64, 48, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SDL_Renderer* renderer = create_renderer(window);
        EXPECT_NE(renderer, nullptr) << SDL_GetError();
        if (renderer)
            SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace kb::sdl

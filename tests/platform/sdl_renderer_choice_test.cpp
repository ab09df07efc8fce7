#include "platform/sdl/renderer_choice.h"

#include <cstdlib>
#include <string>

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

TEST(RendererChoice, WhatWasFoundIsReadBackFromItsLineAndNothingElseIs) {
    const RememberedRenderer found{"x11 :0 DP-1", true, "llvmpipe (LLVM 15.0.6, 256 bits)"};
    const std::optional<RememberedRenderer> back = RememberedRenderer::parse(found.text());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->display, found.display);
    EXPECT_TRUE(back->software_gl);
    EXPECT_EQ(back->gl_name, found.gl_name);
    // A tab in a name cannot split the line into more fields.
    EXPECT_TRUE(RememberedRenderer::parse(RememberedRenderer{"x11\t:0", false, "a\tb"}.text()));
    for (const char* damaged : {"", "software_gl", "software_gl\t\tllvmpipe", "maybe\tx11 :0\tllvmpipe",
                                "software_gl\tx11 :0\tllvmpipe\textra"})
        EXPECT_FALSE(RememberedRenderer::parse(damaged)) << damaged;
}

/// A window as the front end opens it for the choice, given what an earlier run found.
struct ChoiceWindow {
    explicit ChoiceWindow(const std::string& remembered) {
        const Uint32 flags = renderer_choice_window_flags(remembered);
        asked_gl = flags != 0;
        window = SDL_CreateWindow("choice", 0, 0, 64, 48, flags);
        if (!window && flags != 0)
            window = SDL_CreateWindow("choice", 0, 0, 64, 48, 0);
        if (window)
            renderer = create_renderer(window, remembered, &found);
    }
    ~ChoiceWindow() {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
    }
    std::string renderer_name() const {
        SDL_RendererInfo info{};
        return renderer && SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "";
    }
    bool asked_gl = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::string found = "untouched";
};

/// The renderer left to the choice (the test environment names SDL's software one) while it lives.
struct ChoiceLeftOpen {
    ChoiceLeftOpen() : asked(std::getenv("SDL_RENDER_DRIVER") ? std::getenv("SDL_RENDER_DRIVER") : "") {
        ::unsetenv("SDL_RENDER_DRIVER");
    }
    ~ChoiceLeftOpen() {
        if (!asked.empty())
            ::setenv("SDL_RENDER_DRIVER", asked.c_str(), 1);
    }
    std::string asked;
};

// A GL found on the processor of this display is not asked again: the window is no GL one and SDL's
// software renderer draws. What was found on another display is not believed here.
TEST(RendererChoice, AGlOnTheProcessorFoundOnThisDisplayIsNotAskedAgain) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const ChoiceLeftOpen left_open;
    const std::string here = RememberedRenderer{current_display(), true, "llvmpipe"}.text();
    {
        ChoiceWindow w(here);
        ASSERT_NE(w.renderer, nullptr) << SDL_GetError();
        EXPECT_FALSE(w.asked_gl);
        EXPECT_EQ(w.renderer_name(), "software");
        EXPECT_EQ(w.found, "untouched") << "nothing new was learned";
    }
    // Elsewhere, or with nothing remembered, the GL driver is asked again through a GL window, as is an
    // accelerated GL remembered here (checked once its renderer is made).
    for (const std::string& remembered :
         {RememberedRenderer{current_display() + " elsewhere", true, "llvmpipe"}.text(), std::string(),
          std::string("damaged"), RememberedRenderer{current_display(), false, "Mesa Intel(R) UHD"}.text()})
        EXPECT_EQ(renderer_choice_window_flags(remembered), static_cast<Uint32>(SDL_WINDOW_OPENGL))
            << remembered;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// SDL's own variable still chooses outright, whatever was remembered.
TEST(RendererChoice, TheDriverNamedInSdlsVariableOverridesWhatWasRemembered) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const std::string here = RememberedRenderer{current_display(), true, "llvmpipe"}.text();
    ASSERT_TRUE(SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE));
    {
        ChoiceWindow w(here);
        EXPECT_FALSE(w.asked_gl);
        EXPECT_EQ(w.renderer_name(), "software");
        EXPECT_EQ(w.found, "untouched");
    }
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace kb::sdl

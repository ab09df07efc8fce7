#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <SDL.h>

namespace kb::sdl {

/// True for the name a GL driver gives its renderer when it draws on the processor (Mesa's llvmpipe,
/// softpipe and swrast, and the generic "Software Rasterizer").
bool is_software_gl(std::string_view gl_renderer_name);

/// What the choice found on a display, kept between runs as one line of text, so that a later start on
/// the same display opens its window without starting the GL driver to ask again.
struct RememberedRenderer {
    std::string display;       ///< the display it was found on (`current_display`)
    bool software_gl = false;  ///< its GL draws on the processor, so SDL's software renderer draws
    std::string gl_name;       ///< the GL renderer's name, for the log

    /// One line: the choice, the display and the GL's name, separated by tabs.
    std::string text() const;
    /// The line `text` wrote; nothing for any other.
    static std::optional<RememberedRenderer> parse(std::string_view text);
};

/// The display windows open on: SDL's video driver, the display the system names for it and the first
/// screen's name (SDL's video started).
std::string current_display();

/// The window flag that lets `create_renderer` ask the GL driver what it draws with before it makes a
/// renderer (SDL_WINDOW_OPENGL), or none where SDL_RENDER_DRIVER names the renderer or `remembered`
/// (`RememberedRenderer::text`) says this display's GL draws on the processor. A window that cannot be
/// opened with it is opened without it.
Uint32 renderer_choice_window_flags(std::string_view remembered = {});

/// Makes the window's renderer: the accelerated one with vsync, except where its GL draws on the
/// processor, where SDL's software renderer draws a busy screen faster (about 1.6 times on a busy tank
/// screen under Xvfb); SDL's software renderer also when no other can be made. A renderer driver named
/// in SDL's own SDL_RENDER_DRIVER variable is kept whatever it is. Where `remembered` holds what an
/// earlier run found on this display, a GL on the processor is not asked again, and an accelerated GL is
/// checked only once its renderer is made. `found` (may be null) gets what this choice learned, to be
/// remembered, and stays as it was when the GL driver was not asked. Logs which was chosen; null when
/// none can be made.
SDL_Renderer* create_renderer(SDL_Window* window, std::string_view remembered = {},
                              std::string* found = nullptr);

}  // namespace kb::sdl

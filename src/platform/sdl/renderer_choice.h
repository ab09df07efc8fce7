#pragma once

#include <string_view>

#include <SDL.h>

namespace kb::sdl {

/// True for the name a GL driver gives its renderer when it draws on the processor (Mesa's llvmpipe,
/// softpipe and swrast, and the generic "Software Rasterizer").
bool is_software_gl(std::string_view gl_renderer_name);

/// The window flag that lets `create_renderer` ask the GL driver what it draws with before it makes a
/// renderer (SDL_WINDOW_OPENGL), or none where SDL_RENDER_DRIVER names the renderer. A window that cannot
/// be opened with it is opened without it.
Uint32 renderer_choice_window_flags();

/// Makes the window's renderer: the accelerated one with vsync, except where its GL draws on the
/// processor, where SDL's software renderer draws a busy screen faster (about 1.6 times on a busy tank
/// screen under Xvfb); SDL's software renderer also when no other can be made. A renderer driver named
/// in SDL's own SDL_RENDER_DRIVER variable is kept whatever it is. Logs which was chosen; null when none
/// can be made.
SDL_Renderer* create_renderer(SDL_Window* window);

}  // namespace kb::sdl

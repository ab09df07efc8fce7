#include "platform/headless/offscreen_renderer.h"

#include "platform/render/png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kb::headless {

OffscreenRenderer::OffscreenRenderer(int width, int height) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // Only the software renderer is used, which needs no display; initialising video is still needed
        // for SDL's pixel format tables. The offscreen driver is asked for (unless the user names another)
        // so SDL does not probe for a display server, which prints errors on machines without one.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_DEFAULT);
        owns_video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    make_target(width, height);
}

OffscreenRenderer::~OffscreenRenderer() {
    free_target();
    if (owns_video_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void OffscreenRenderer::make_target(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        SDL_Log("kabloom: offscreen surface failed: %s", SDL_GetError());
        return;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        SDL_Log("kabloom: software renderer failed: %s", SDL_GetError());
        return;
    }
    frame_ = std::make_unique<render::FrameRenderer>(renderer_);
    frame_->set_prescale(true);
}

void OffscreenRenderer::free_target() {
    frame_.reset();
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (surface_)
        SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
}

void OffscreenRenderer::render(const Engine& engine) {
    const Viewport v = engine.viewport();
    if (v.surface_width != width_ || v.surface_height != height_) {
        free_target();
        make_target(v.surface_width, v.surface_height);
    }
    if (!renderer_)
        return;
    frame_->draw(engine);
    SDL_RenderPresent(renderer_);
}

SDL_Color OffscreenRenderer::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 0};
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    Uint32 v = reinterpret_cast<const Uint32*>(row)[x];
    SDL_Color c;
    SDL_GetRGBA(v, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

bool OffscreenRenderer::save_png(const std::string& path, std::string* why) const {
    auto fail = [why](std::string reason) {
        if (why)
            *why = std::move(reason);
        return false;
    };
    if (!surface_)
        return fail(std::string("no picture was drawn: ") + SDL_GetError());
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb)
        return fail(std::string("the picture could not be converted: ") + SDL_GetError());
    const bool ok = render::save_png_file(rgb, path, why);
    SDL_FreeSurface(rgb);
    return ok;
}

bool save_screenshot(const Engine& engine, const std::string& path) {
    const Viewport v = engine.viewport();
    OffscreenRenderer offscreen(v.surface_width, v.surface_height);
    if (!offscreen.ok())
        return false;
    offscreen.render(engine);
    return offscreen.save_png(path);
}

void install_screenshot_writer(Engine& engine) {
    // One renderer kept for every later shot: its textures and resampled pictures are made once, so a
    // screenshot on every tap (the screenshot tool) costs a frame's drawing, not a start-up.
    auto offscreen = std::make_shared<std::unique_ptr<OffscreenRenderer>>();
    engine.set_screenshot_writer([&engine, offscreen](const std::string& path, std::string& why) {
        if (!*offscreen)
            *offscreen = std::make_unique<OffscreenRenderer>(engine.viewport().surface_width,
                                                             engine.viewport().surface_height);
        OffscreenRenderer& r = **offscreen;
        r.render(engine);
        if (!r.ok()) {
            why = std::string("the offscreen renderer could not be made: ") + SDL_GetError();
            return false;
        }
        return r.save_png(path, &why);
    });
}

}  // namespace kb::headless

#include "platform/headless/offscreen_renderer.h"

#include <SDL_image.h>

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
    // Written beside the target and renamed, so a reader never sees half a file. The file is opened here
    // so a failure carries the system's reason (SDL's own message leaves it out).
    const std::string temp = path + ".part";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return fail("the file could not be written: " + std::string(std::strerror(errno)));
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) {
        std::fclose(file);
        std::remove(temp.c_str());
        return fail(std::string("the picture could not be converted: ") + SDL_GetError());
    }
    SDL_RWops* out = SDL_RWFromFP(file, SDL_TRUE);
    const bool saved = out != nullptr && IMG_SavePNG_RW(rgb, out, 1) == 0;
    SDL_FreeSurface(rgb);
    if (out == nullptr)
        std::fclose(file);
    if (!saved) {
        std::remove(temp.c_str());
        return fail(std::string("the file could not be written: ") + IMG_GetError());
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(temp.c_str());
        return fail("the file could not be put in place: " + reason);
    }
    return true;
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

#pragma once

#include <memory>
#include <string>

#include <SDL.h>

#include "platform/core/engine.h"
#include "platform/render/frame_renderer.h"

namespace kb::headless {

/// Draws frames into a memory surface with SDL's software renderer: no window or display needed, and the
/// same drawing code as the window, so the picture is the same.
class OffscreenRenderer {
  public:
    /// A target of `width` by `height` pixels. Initialises SDL's video subsystem when needed (SDL falls back
    /// to its offscreen driver without a display).
    OffscreenRenderer(int width, int height);
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;
    ~OffscreenRenderer();

    /// False when the surface or renderer could not be made (then nothing is drawn).
    bool ok() const { return renderer_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }

    /// Draws the engine's current frame; the target is resized to the engine's drawing surface first.
    void render(const Engine& engine);
    /// The drawn pixels (ARGB8888), valid until the next `render`.
    SDL_Surface* surface() const { return surface_; }
    /// The colour at a pixel of the last frame.
    SDL_Color pixel(int x, int y) const;
    /// Writes the last frame as a 24-bit RGB PNG (replacing any earlier file). False on failure; then
    /// `why`, when given, says what failed with the system's reason.
    bool save_png(const std::string& path, std::string* why = nullptr) const;

    render::FrameRenderer* frame_renderer() { return frame_.get(); }

  private:
    void make_target(int width, int height);
    void free_target();
    int width_ = 0, height_ = 0;
    bool owns_video_ = false;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<render::FrameRenderer> frame_;
};

/// Renders the engine's current frame offscreen at its surface size and writes it as PNG to `path`.
bool save_screenshot(const Engine& engine, const std::string& path);

/// Makes the engine's screenshot writer (what `capture_screenshot`, the headless `screenshot` and F12 use)
/// draw the current frame offscreen at the surface size and write it as PNG; it keeps its renderer.
void install_screenshot_writer(Engine& engine);

}  // namespace kb::headless

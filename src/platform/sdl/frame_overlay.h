#pragma once

#include <string>

#include <SDL.h>

#include "platform/core/frame_stats.h"
#include "platform/render/text_cache.h"

namespace kb::sdl {

/// A small line in the window's top left corner: the latest frame's work in milliseconds, and the median
/// and worst of the last second. It has its own text cache, so its changing figures never push the
/// game's texts out.
class FrameOverlay {
  public:
    explicit FrameOverlay(SDL_Renderer* renderer) : renderer_(renderer), texts_(renderer) {}

    /// Draws the line over the finished frame (call before presenting it). `now_seconds` is a steady
    /// clock; the figures change at most four times a second, so they can be read.
    void draw(const FrameStats& stats, double now_seconds);

  private:
    SDL_Renderer* renderer_;
    render::TextCache texts_;
    std::string line_;
    double next_change_ = 0.0;
};

}  // namespace kb::sdl

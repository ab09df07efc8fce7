/*
 * Formats frame times into one line and draws it over the frame on a translucent black box. The
 * line is kept between refreshes, so the text cache can reuse its texture until the figures
 * change. The renderer's viewport, clip and scale stay reset afterwards.
 */
#include "platform/sdl/frame_overlay.h"

#include <cstdio>

namespace kb::sdl {

namespace {

// Pixels: the text's size and its distance from the corner.
constexpr int kTextSize = 16;
constexpr int kMargin = 6;
constexpr double kChangeSeconds = 0.25;

}  // namespace

void FrameOverlay::draw(const FrameStats& stats, double now_seconds) {
    if (line_.empty() || now_seconds >= next_change_) {
        const FrameStats::Recent r = stats.recent();
        char text[96];
        std::snprintf(text, sizeof text, "frame %.1f ms   median %.1f   worst %.1f", r.last, r.median,
                      r.worst);
        line_ = text;
        next_change_ = now_seconds + kChangeSeconds;
    }
    const render::TextCache::Text* t = texts_.get(line_, kTextSize, HAlign::left);
    if (!t)
        return;
    // In the window's own pixels, whatever placement the frame used.
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderSetScale(renderer_, 1.0f, 1.0f);
    // A 200 by 19 text gets a box at (6, 6) of 212 by 25 and is drawn at (12, 9), which leaves 6
    // pixels clear at the sides and 3 above and below.
    const SDL_Rect back{kMargin, kMargin, t->width + 2 * kMargin, t->height + kMargin};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 170);
    SDL_RenderFillRect(renderer_, &back);
    SDL_SetTextureColorMod(t->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(t->texture, 255);
    const SDL_Rect where{2 * kMargin, kMargin + kMargin / 2, t->width, t->height};
    SDL_RenderCopy(renderer_, t->texture, nullptr, &where);
}

}  // namespace kb::sdl

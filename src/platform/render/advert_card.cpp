/*
 * Lays out and paints the full-screen advert card in screen pixels, with sizes taken as fractions
 * of the screen so that it scales. The layout functions for the close button and the bar depend
 * only on the screen, and the drawing uses the same rectangles they return. Drawing runs back to
 * front: backdrop, bands, panel, texts, countdown bar, close button, so the order of the calls
 * decides what covers what.
 */
#include "platform/render/advert_card.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/text_cache.h"
#include "platform/services/ad_network.h"

namespace kb::render {

namespace {

void text_at(SDL_Renderer* r, TextCache& texts, const std::string& s, int px, float cx, float cy,
             SDL_Color c) {
    const TextCache::Text* t = texts.get(s, px, HAlign::center);
    if (!t)
        return;
    // The cache is asked for the text without a colour, so colour and alpha are set on the texture
    // before each copy.
    SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t->texture, c.a);
    // Rounded to whole pixels so the glyphs are not smeared across two.
    SDL_FRect dst{std::round(cx - t->width / 2.0f), std::round(cy - t->height / 2.0f),
                  static_cast<float>(t->width), static_cast<float>(t->height)};
    SDL_RenderCopyF(r, t->texture, nullptr, &dst);
}

}  // namespace

SDL_FRect advert_close_rect(const Screen& screen) {
    float s = std::max(32.0f, static_cast<float>(screen.height) * 0.08f);
    // The gap to the right and top edges is 0.4 of the side: at 1920 by 1080 the side is 86.4, x
    // is 1799.04 and y is 34.56.
    return {static_cast<float>(screen.width) - s * 1.4f, s * 0.4f, s, s};
}

SDL_FRect advert_bar_rect(const Screen& screen) {
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    const float thick = std::max(4.0f, h * 0.035f);
    // The bar's lower edge lies at 0.8 of the height, which is also the panel's lower edge.
    return {w * 0.2f, h * 0.8f - thick, w * 0.6f, thick};
}

float advert_elapsed(const AdNetwork& ads) {
    const float total = ads.seconds_total();
    // Also keeps the division below from a zero length.
    if (!ads.showing() || total <= 0.0f)
        return 1.0f;
    return std::clamp(1.0f - ads.seconds_left() / total, 0.0f, 1.0f);
}

void draw_advert_card(SDL_Renderer* r, TextCache& texts, const Screen& screen, const AdNetwork& ads) {
    const Advert* ad = ads.showing();
    if (!ad)
        return;
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 24, 20, 44, 255);
    // The screen, not the whole target: a letterboxed window keeps its bars.
    const SDL_FRect whole{0.0f, 0.0f, w, h};
    SDL_RenderFillRectF(r, &whole);
    // A few diagonal bands so the card reads as a poster, not an empty screen.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    for (int i = 0; i < 6; ++i) {
        SDL_SetRenderDrawColor(r, static_cast<Uint8>(90 + i * 20), 60, static_cast<Uint8>(160 - i * 10), 60);
        // Each band is a twelfth of the width and starts a sixth after the one before, so bands
        // and gaps are equally wide.
        SDL_FRect band{w * (i / 6.0f), 0.0f, w / 12.0f, h};
        SDL_RenderFillRectF(r, &band);
    }
    SDL_FRect panel{w * 0.2f, h * 0.2f, w * 0.6f, h * 0.6f};
    SDL_SetRenderDrawColor(r, 250, 246, 235, 255);
    SDL_RenderFillRectF(r, &panel);

    const bool rewarded = ad->kind() == AdKind::rewarded;
    const int big = std::max(12, static_cast<int>(h * 0.08f));
    const int small = std::max(10, static_cast<int>(h * 0.04f));
    const SDL_Color ink{40, 34, 70, 255};
    text_at(r, texts, rewarded ? "Rewarded advert" : "Advert", big, w / 2, h * 0.34f, ink);
    // Rounded up, so 4.2 seconds shows 5 and 0 appears only when no time is left.
    const int left = static_cast<int>(std::ceil(std::max(0.0f, ads.seconds_left())));
    text_at(r, texts, std::to_string(left), big, w / 2, h * 0.5f, SDL_Color{214, 72, 48, 255});
    text_at(r, texts,
            rewarded ? "Watch to the end to earn the reward" : "The game continues after the advert", small,
            w / 2, h * 0.66f, ink);

    // Countdown bar along the bottom of the panel: its track, filling from the left as the time runs out.
    SDL_FRect bar = advert_bar_rect(screen);
    SDL_SetRenderDrawColor(r, 220, 214, 200, 255);
    SDL_RenderFillRectF(r, &bar);
    bar.w *= advert_elapsed(ads);
    SDL_SetRenderDrawColor(r, 214, 72, 48, 255);
    SDL_RenderFillRectF(r, &bar);

    SDL_FRect close = advert_close_rect(screen);
    // The alpha of 230 counts because blending is still on from the bands.
    SDL_SetRenderDrawColor(r, 250, 246, 235, 230);
    SDL_RenderFillRectF(r, &close);
    text_at(r, texts, "X", static_cast<int>(close.h * 0.7f), close.x + close.w / 2, close.y + close.h / 2,
            ink);
}

}  // namespace kb::render

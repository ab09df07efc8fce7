#pragma once

#include <SDL.h>

#include "platform/core/time.h"

namespace kb {
class AdNetwork;
}

namespace kb::render {

class TextCache;

/// The close button of the advert card, in screen pixels (origin top left).
SDL_FRect advert_close_rect(const Screen& screen);

/// The countdown bar along the bottom of the card's panel, in screen pixels.
SDL_FRect advert_bar_rect(const Screen& screen);
/// How much of the advert on screen has run, from 0 at the start to 1 at the end (1 for an advert with
/// no length): the part of the countdown bar drawn full.
float advert_elapsed(const AdNetwork& ads);

/// Draws the full-screen card of the advert the network shows: its kind, the countdown and a close
/// button (for a rewarded advert, closing before the end forfeits the reward, and the card says so).
void draw_advert_card(SDL_Renderer* renderer, TextCache& texts, const Screen& screen, const AdNetwork& ads);

}  // namespace kb::render

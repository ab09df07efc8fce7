/*
 * Builds small pictures out of layered shapes on a canvas cell, where each later shape covers the
 * earlier ones, so the order of calls decides what is seen. No function here keeps state between
 * calls; the colours are constants and the result lies on the canvas alone. The walking figure
 * gets its foot offset from `step_offset` and leaves its face to `eyes`, while the egg takes its
 * base colour from `egg_colour`.
 */
#include "session/picture_pieces.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kb::session::paint {

using namespace render;

namespace {

const Rgba kInk = hex(0x1d2228);

const Rgba kOutline = hex(0x1b1f24);

const Rgba kEggColours[8] = {hex(0xe53935), hex(0xfb8c00), hex(0xfdd835), hex(0x43a047),
                             hex(0x00bcd4), hex(0x1e63d6), hex(0x8e24aa), hex(0xf06292)};

Sdf egg_shape(float cx, float cy, float r) {
    // Narrower at the top: an ellipse joined to a smaller circle above it.
    return sdf::unite(sdf::ellipse(cx, cy + r * 0.12f, r * 0.86f, r * 0.88f),
                      sdf::ellipse(cx, cy - r * 0.2f, r * 0.7f, r * 0.8f));
}

}  // namespace

Rgba figure_ink() {
    return kInk;
}

// Phases 0, 1 and 2 give -0.06, 0 and 0.06, so the feet are level in the middle phase. Nothing
// clamps the phase: 3 would give 0.12.
float step_offset(int phase) {
    return (phase - 1) * 0.06f;
}

void eyes(ArtCanvas& c, int direction, float cx, float cy, float spread, float r, bool crossed, Rgba colour) {
    if (direction == 0)
        return;  // seen from behind
    // The shift is in cell units and does not scale with r or spread.
    float shift = direction == 2 ? -0.06f : (direction == 3 ? 0.06f : 0.0f);
    float left = direction == 3 ? 0.35f : 1.0f, right = direction == 2 ? 0.35f : 1.0f;
    float xs[2] = {cx - spread + shift, cx + spread + shift};
    float rs[2] = {r * left, r * right};
    for (int i = 0; i < 2; ++i) {
        // In a side view the far eye has radius 0.35 r, below this limit, so only the near eye is
        // drawn. This is also why the crosses below can use r itself: an eye that gets there has
        // its full size.
        if (rs[i] < r * 0.5f && direction >= 2)
            continue;
        if (crossed) {
            c.line(xs[i] - r, cy - r, xs[i] + r, cy + r, r * 0.6f, colour);
            c.line(xs[i] + r, cy - r, xs[i] - r, cy + r, r * 0.6f, colour);
        } else {
            c.circle(xs[i], cy, rs[i], colour);
            c.circle(xs[i] - rs[i] * 0.3f, cy - rs[i] * 0.3f, rs[i] * 0.3f, hex(0xffffff));
        }
    }
}

void bricks(ArtCanvas& c, int rows, Rgba brick, Rgba mortar) {
    c.rect(0, 0, 1, 1, mortar);
    float h = 1.0f / rows;
    // The joint scales with the course height: 4 rows give courses of 0.25 and joints of 0.04, 8
    // rows give 0.125 and 0.02.
    float g = 0.04f * 4.0f / rows;
    for (int r = 0; r < rows; ++r) {
        float off = (r % 2) ? 0.25f : 0.0f;
        // Odd courses start a quarter cell later, which is half a brick. Their brick k = -1 then
        // runs from about -0.25 to 0.25 and is cut at the cell's edge, filling the gap on the
        // left.
        for (int k = -1; k < 3; ++k) {
            float x0 = k * 0.5f + off + g / 2, x1 = x0 + 0.5f - g;
            float y0 = r * h + g / 2, y1 = y0 + h - g;
            Rgba b = shade(brick, 0.9f + 0.2f * ArtCanvas::noise(r, k + 4, 7));
            c.rect(std::max(x0, 0.0f), y0, std::min(x1, 1.0f), y1, b);
            c.rect(std::max(x0, 0.0f), y0, std::min(x1, 1.0f), y0 + h * 0.18f, shade(b, 1.25f));
        }
    }
}

void tank(ArtCanvas& c, Rgba body, int stars, bool heavy) {
    Rgba tread = hex(0x2b2f33);
    for (float x : {0.06f, 0.7f}) {
        c.round_rect(x, 0.08f, x + 0.24f, 0.92f, 0.05f, tread);
        for (int i = 0; i < 7; ++i)
            c.rect(x + 0.03f, 0.13f + i * 0.11f, x + 0.21f, 0.16f + i * 0.11f, hex(0x5a6066));
    }
    // The hull overlaps the inner edges of the treads, which end at 0.3 and 0.7; a heavy tank
    // covers 0.04 more of each.
    float inset = heavy ? 0.2f : 0.24f;
    c.round_rect(inset, 0.18f, 1 - inset, 0.84f, 0.06f, kOutline);
    c.fill(sdf::round_rect(inset + 0.03f, 0.21f, 1 - inset - 0.03f, 0.81f, 0.05f),
           [body](float, float y) { return mix(shade(body, 1.15f), shade(body, 0.8f), y); });
    // The barrel reaches down to the turret's middle and must be painted before it, so that the
    // turret hides its lower end.
    c.rect(0.44f, 0.0f, 0.56f, 0.5f, kOutline);
    c.rect(0.465f, 0.02f, 0.535f, 0.48f, shade(body, 0.75f));
    c.circle(0.5f, 0.52f, heavy ? 0.2f : 0.17f, kOutline);
    c.circle(0.5f, 0.52f, heavy ? 0.17f : 0.14f, shade(body, 0.95f));
    c.circle(0.46f, 0.48f, 0.05f, shade(body, 1.35f));
    // Stars are placed from the left at x = 0.36, 0.50 and 0.64; only a row of three is centred on
    // the hull.
    for (int s = 0; s < stars; ++s)
        c.fill(star_shape(0.36f + s * 0.14f, 0.74f, 0.065f, 0.028f), hex(0xfff59d));
}

// The second modulo is for negative indices, since % keeps the sign in C++: -1 becomes -1, then 7.
// An index of 9 gives 1.
Rgba egg_colour(int colour) {
    return kEggColours[((colour % 8) + 8) % 8];
}

void egg(ArtCanvas& c, int colour, float cx, float cy, float r) {
    Rgba base = egg_colour(colour);
    c.shadow(egg_shape(cx, cy, r), 0, r * 0.08f, r * 0.1f, hex(0x000000, 80));
    c.fill(egg_shape(cx, cy, r), [=](float x, float y) {
        // Distance from a point at the upper left, where the light falls. The egg's bottom point
        // is about 1.43 r away, giving 0.75, so the blend never reaches the full dark shade inside
        // the egg.
        float d = std::hypot(x - (cx - r * 0.3f), y - (cy - r * 0.4f)) / (r * 1.9f);
        return mix(shade(base, 1.35f), shade(base, 0.7f), d);
    });
    for (int i = 0; i < 7; ++i) {
        // The angle uses the raw index, not the wrapped one, so eggs 1 and 9 share a base colour
        // but not the placing of their speckles.
        float a = i * 2.4f + colour, d = r * (0.3f + 0.35f * ArtCanvas::noise(i, colour, 5));
        c.circle(cx + std::cos(a) * d, cy + std::sin(a) * d * 1.1f, r * 0.06f, shade(base, 0.75f));
    }
    c.fill(sdf::ellipse(cx - r * 0.32f, cy - r * 0.42f, r * 0.16f, r * 0.24f), hex(0xffffff, 170));
}

void hero(ArtCanvas& c, int direction, int phase, Rgba suit) {
    float step = step_offset(phase);
    bool side = direction >= 2;
    c.shadow(sdf::ellipse(0.5f, 0.9f, 0.26f, 0.06f), 0, 0, 0.04f, hex(0x000000, 80));
    // Feet.
    if (side) {
        // Seen from the side the feet part along x. The second is paler to tell them apart, and
        // covers the first when both stand at 0.5 in phase 1.
        c.fill(sdf::ellipse(0.5f + step, 0.86f, 0.12f, 0.06f), kInk);
        c.fill(sdf::ellipse(0.5f - step, 0.86f, 0.12f, 0.06f), shade(kInk, 1.6f));
    } else {
        c.fill(sdf::ellipse(0.38f, 0.86f + step, 0.1f, 0.07f), kInk);
        c.fill(sdf::ellipse(0.62f, 0.86f - step, 0.1f, 0.07f), kInk);
    }
    // Body and belt.
    c.fill(sdf::ellipse(0.5f, 0.68f, 0.2f, 0.17f), suit);
    c.rect(0.31f, 0.68f, 0.69f, 0.73f, hex(0x3e2723));
    c.rect(0.46f, 0.67f, 0.54f, 0.74f, hex(0xffd54f));
    // Hands swing with the feet.
    c.circle(0.28f, 0.64f - step, 0.07f, hex(0xffcc80));
    // Each hand moves against the foot on its own side: in phase 2 the right foot is up at 0.80
    // and the right hand down at 0.70.
    c.circle(0.72f, 0.64f + step, 0.07f, hex(0xffcc80));
    // Head: a white helmet with a coloured crest.
    c.circle(0.5f, 0.34f, 0.24f, hex(0xfafafa));
    c.circle(0.5f, 0.1f, 0.06f, suit);
    c.line(0.5f, 0.1f, 0.5f, 0.14f, 0.03f, shade(suit, 0.7f));
    if (direction == 0) {
        c.fill(sdf::ellipse(0.5f, 0.38f, 0.18f, 0.08f), hex(0xe0e0e0));
    } else {
        float shift = direction == 2 ? -0.07f : (direction == 3 ? 0.07f : 0.0f);
        c.fill(sdf::round_rect(0.33f + shift, 0.28f, 0.67f + shift, 0.48f, 0.09f), hex(0xffcc80));
        // Pass the unshifted centre 0.5, because `eyes` adds its own sideways shift; adding the
        // face's shift here would move them twice.
        eyes(c, direction, 0.5f, 0.37f, 0.08f, 0.035f, false, kInk);
    }
}

}  // namespace kb::session::paint

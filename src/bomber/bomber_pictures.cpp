// Pictures of the bomber games: field tiles, bombs and flames, power-ups.
#include <cmath>

#include "bomber/bomber_art.h"
#include "bomber/bomber_pictures.h"
#include "session/picture_pieces.h"

namespace kb::bomber::paint {

using namespace render;
using namespace session::paint;

namespace {

/// The cleared floor: flat in the field's own colour, so a cell showing it reads as the floor around it.
void floor_tile(ArtCanvas& c) {
    c.rect(0, 0, 1, 1, hex(art::floor_rgb));
}

// Coordinates are fractions of the cell with y growing downwards, so the dark strip from 0.9 to 1
// lies along the brick's foot. A cracked block is the same picture with three strokes added last,
// all meeting at (0.45, 0.45), so they read as one branching crack.
void brick_block(ArtCanvas& c, bool cracked) {
    c.rect(0, 0, 1, 1, hex(0x7a3b22));
    bricks(c, 3, hex(0xd9774a), hex(0x8c4a2f));
    c.rect(0, 0.9f, 1, 1, hex(0x5e2c18, 160));
    if (cracked) {
        c.line(0.2f, 0.1f, 0.45f, 0.45f, 0.05f, hex(0x3e1c0e));
        c.line(0.45f, 0.45f, 0.35f, 0.8f, 0.05f, hex(0x3e1c0e));
        c.line(0.45f, 0.45f, 0.8f, 0.55f, 0.05f, hex(0x3e1c0e));
    }
}

void pillar(ArtCanvas& c, Rgba top, Rgba side) {
    c.rect(0, 0, 1, 1, shade(side, 0.7f));
    c.round_rect(0.04f, 0.04f, 0.96f, 0.86f, 0.08f, side);
    c.round_rect(0.1f, 0.08f, 0.9f, 0.7f, 0.06f, top);
    c.fill(sdf::round_rect(0.16f, 0.12f, 0.5f, 0.24f, 0.04f), shade(top, 1.25f));
}

// Callers pass frame / 3.0f, so frames 0 to 3 give t = 0, 0.33, 0.67 and 1; a whole-number
// division would keep t at 0 until the last frame.
void flame_colours(float t, Rgba& outer, Rgba& inner) {
    outer = mix(hex(0xff6d00), hex(0xffab40), t);
    inner = mix(hex(0xfff59d), hex(0xffffff), t);
}

/// Frame f of 0-3 of a flame: full at first, thinning as it dies out.
float flame_width(int f) {
    // The widest frame is 1, at 0.4, and the last drops to 0.22. f indexes the array directly, so
    // it must be 0 to 3; callers subtract the first index of their four-picture run.
    const float w[4] = {0.32f, 0.4f, 0.34f, 0.22f};
    return w[f];
}

/// A ray segment runs across its cell horizontally; a tip points up from the cell's bottom edge, where
/// it meets the flame before it, and ends rounded inside the cell (the rays turn them into place).
void ray(ArtCanvas& c, int f, bool tip) {
    Rgba outer, inner;
    flame_colours(f / 3.0f, outer, inner);
    float w = flame_width(f);
    if (tip) {
        // The capsule starts at y = 1.1, past the cell's edge, so its lower round end stays out of
        // the picture and the flame meets its neighbour at full width.
        c.fill(sdf::capsule(0.5f, 1.1f, 0.5f, 0.42f, w), with_alpha(outer, 230));
        c.fill(sdf::capsule(0.5f, 1.1f, 0.5f, 0.48f, w * 0.55f), inner);
        return;
    }
    c.fill(sdf::capsule(-0.1f, 0.5f, 1.1f, 0.5f, w), with_alpha(outer, 230));
    c.fill(sdf::capsule(-0.1f, 0.5f, 1.04f, 0.5f, w * 0.55f), inner);
}

// A star with as many spikes as points: twice that many corners are laid round the centre, pi /
// points apart, alternating between r and 0.55 r, so 7 points make 14 corners. The inner disc has
// radius 0.45 r, less than the notches, so it stays inside the star.
void burst(ArtCanvas& c, float r, Rgba outer, Rgba inner, int points) {
    std::vector<float> pts;
    for (int i = 0; i < points * 2; ++i) {
        float a = i * 3.14159f / points;
        float rr = i % 2 == 0 ? r : r * 0.55f;
        pts.push_back(0.5f + std::cos(a) * rr);
        pts.push_back(0.5f + std::sin(a) * rr);
    }
    c.fill(sdf::polygon(pts), outer);
    c.circle(0.5f, 0.5f, r * 0.45f, inner);
}

void gate(ArtCanvas& c) {
    c.rect(0, 0, 1, 1, hex(0x455a64));
    c.fill(sdf::unite(sdf::circle(0.5f, 0.42f, 0.36f), sdf::rect(0.14f, 0.42f, 0.86f, 1.0f)), hex(0x263238));
    c.fill(sdf::unite(sdf::circle(0.5f, 0.44f, 0.3f), sdf::rect(0.2f, 0.44f, 0.8f, 0.96f)),
           [](float x, float y) {
               float d = std::hypot(x - 0.5f, y - 0.55f);
               // The sine depends on distance and on twice the angle, which makes a spiral with
               // two arms. atan2 jumps by 2 pi at its seam, and doubled that is two whole turns of
               // the sine, so no line shows there.
               float swirl = 0.5f + 0.5f * std::sin(d * 30.0f - std::atan2(y - 0.55f, x - 0.5f) * 2.0f);
               return mix(hex(0x7c4dff), hex(0x84ffff), swirl * (1.0f - d));
           });
    c.fill(star_shape(0.5f, 0.2f, 0.1f, 0.04f), hex(0xffd54f));
}

}  // namespace

// Picture numbers are tested from top to bottom and a match returns, so 48, 49 and 71 must come
// before the fallback, which would otherwise paint them as speckled floor. Runs of four pictures
// become a frame f of 0 to 3 by subtracting their first index.
void bomber_tile_picture(ArtCanvas& c, int index) {
    if (index == 0 || index == 1)
        return brick_block(c, index == 1);
    if (index == 2 || index == 29 || index == 47)
        return pillar(c, hex(0xb0bec5), hex(0x78909c));
    if (index == 48)
        return brick_block(c, false);
    if (index == 49)
        return bomb(c, 0.48f, 0.56f, 0.3f, 0.6f);
    if (index == 3)
        return pillar(c, hex(0x90a4ae), hex(0x546e7a));
    if (index >= 4 && index <= 7) {
        const float pulse[4] = {0.3f, 0.32f, 0.34f, 0.32f};
        const float spark[4] = {0.6f, 1.0f, 0.7f, 1.2f};
        return bomb(c, 0.48f, 0.56f, pulse[index - 4], spark[index - 4]);
    }
    if (index >= 8 && index <= 11) {
        Rgba outer, inner;
        int f = index - 8;
        flame_colours(f / 3.0f, outer, inner);
        float w = flame_width(f);
        // The arms are united before filling because the colour is translucent (230): two separate
        // fills would blend twice where they cross and show a denser square.
        c.fill(sdf::unite(sdf::capsule(0, 0.5f, 1, 0.5f, w), sdf::capsule(0.5f, 0, 0.5f, 1, w)),
               with_alpha(outer, 230));
        c.circle(0.5f, 0.5f, w * 1.2f, outer);
        c.fill(sdf::unite(sdf::capsule(0, 0.5f, 1, 0.5f, w * 0.5f), sdf::capsule(0.5f, 0, 0.5f, 1, w * 0.5f)),
               inner);
        return;
    }
    if (index >= 12 && index <= 15)
        return ray(c, index - 12, false);
    if (index >= 16 && index <= 19)
        return ray(c, index - 16, true);
    if (index >= 20 && index <= 23) {
        Rgba outer, inner;
        flame_colours((index - 20) / 3.0f, outer, inner);
        return burst(c, 0.3f + 0.05f * ((index - 20) % 2), outer, inner, 7);
    }
    if (index >= 24 && index <= 27) {
        int f = index - 24;
        // Six pieces fly apart: their distance from the centre is twice spread, 0.16 in frame 0
        // and 0.36 in frame 1. Meanwhile they shrink, fade and sink by 0.04 a frame.
        float spread = 0.08f + f * 0.1f;
        // Frame 3 is the faintest at 255 - 150 = 105, so the value fits a byte; a longer run must
        // not take it below 0.
        auto alpha = static_cast<std::uint8_t>(255 - f * 50);
        for (int i = 0; i < 6; ++i) {
            float a = i * 1.047f + 0.3f;
            float x = 0.5f + std::cos(a) * spread * 2.0f, y = 0.5f + std::sin(a) * spread * 2.0f + f * 0.04f;
            float s = 0.14f - f * 0.02f;
            c.fill(sdf::polygon(
                       {x - s, y - s * 0.6f, x + s, y - s, x + s * 0.7f, y + s, x - s * 0.8f, y + s * 0.6f}),
                   with_alpha(i % 2 ? hex(0xd9774a) : hex(0x8c4a2f), alpha));
        }
        c.circle(0.5f, 0.55f, 0.1f + f * 0.08f, hex(0xd7ccc8, static_cast<std::uint8_t>(120 - f * 28)));
        return;
    }
    if (index == 28)
        return c.fill(sdf::ellipse(0.5f, 0.62f, 0.34f, 0.2f), hex(0x000000, 60));
    if (index >= 30 && index <= 33) {
        int f = index - 30;
        // The shape fades from 230 to 65 while it grows from 0.22 to 0.4 and rises 0.05 a frame.
        // Body and eyes share the f * 0.05f offset, so change them together or the eyes slip off.
        auto a = static_cast<std::uint8_t>(230 - f * 55);
        float r = 0.22f + f * 0.06f;
        c.fill(sdf::unite(sdf::circle(0.5f, 0.45f - f * 0.05f, r),
                          sdf::rect(0.5f - r, 0.45f - f * 0.05f, 0.5f + r, 0.75f - f * 0.05f)),
               hex(0xeceff1, a));
        c.circle(0.42f, 0.42f - f * 0.05f, 0.04f, hex(0x263238, a));
        c.circle(0.58f, 0.42f - f * 0.05f, 0.04f, hex(0x263238, a));
        return;
    }
    if (index >= 34 && index <= 37) {
        int f = index - 34;
        auto a = static_cast<std::uint8_t>(255 - f * 55);
        for (int i = 0; i < 8; ++i) {
            float ang = i * 0.785f;
            float d = 0.12f + f * 0.1f;
            c.circle(0.5f + std::cos(ang) * d, 0.5f + std::sin(ang) * d, 0.08f - f * 0.012f,
                     hex(0xffffff, a));
        }
        c.fill(sdf::outline(sdf::circle(0.5f, 0.5f, 0.1f + f * 0.11f), 0.03f), hex(0xfff9c4, a));
        return;
    }
    if (index >= 38 && index <= 41) {
        int f = index - 38;
        return burst(c, 0.28f + 0.06f * f, hex(0xba68c8, static_cast<std::uint8_t>(240 - f * 40)),
                     hex(0xf3e5f5), 8);
    }
    if (index == 42 || index == 43) {
        c.circle(0.5f, 0.5f, index == 42 ? 0.3f : 0.36f, hex(0xffd54f, 110));
        c.circle(0.5f, 0.5f, 0.18f, hex(0xffb300));
        c.circle(0.46f, 0.46f, 0.06f, hex(0xfffde7));
        return;
    }
    if (index == 45) {
        burst(c, 0.46f, hex(0xff5252, 220), hex(0xffffff), 6);
        return;
    }
    if (index == 71)
        return gate(c);
    // The cleared floor (46) and the spare pictures: floor tiles with small differences.
    floor_tile(c);
    // 48, 49 and 71 have already returned, so the specks start at 50, while 44 and 46 stay plain.
    if (index >= 48) {
        float x = 0.25f + 0.5f * ArtCanvas::noise(index, 1, 3),
              y = 0.25f + 0.5f * ArtCanvas::noise(index, 2, 3);
        c.circle(x, y, 0.05f, hex(0xfff59d));
        c.circle(x + 0.08f, y + 0.05f, 0.04f, hex(0xffffff));
    }
}

void bomber_item_picture(ArtCanvas& c, int index) {
    c.round_rect(0.04f, 0.04f, 0.96f, 0.96f, 0.18f, hex(0x263238));
    const Rgba faces[5] = {hex(0xff7043), hex(0x42a5f5), hex(0x66bb6a), hex(0xec407a), hex(0xab47bc)};
    // Index 17 is the fifth kind and 0 to 3 stand for themselves; 5, for instance, gives -1, the
    // grey face and the question mark. A negative index passes through as it is, and the kind >= 0
    // test keeps it out of faces.
    int kind = index == 17 ? 4 : (index < 4 ? index : -1);
    Rgba face = kind >= 0 ? faces[kind] : hex(0x78909c);
    c.fill(sdf::round_rect(0.1f, 0.1f, 0.9f, 0.9f, 0.14f),
           [face](float, float y) { return mix(shade(face, 1.25f), shade(face, 0.85f), y); });
    const Rgba ink = hex(0xffffff);
    switch (kind) {
        case 0:  // longer blast: a flame
            c.fill(sdf::unite(sdf::circle(0.5f, 0.6f, 0.2f),
                              sdf::polygon({0.3f, 0.58f, 0.5f, 0.15f, 0.7f, 0.58f})),
                   hex(0xffeb3b));
            c.fill(sdf::unite(sdf::circle(0.5f, 0.65f, 0.1f),
                              sdf::polygon({0.4f, 0.64f, 0.5f, 0.38f, 0.6f, 0.64f})),
                   ink);
            return;
        case 1:  // extra bomb
            bomb(c, 0.45f, 0.58f, 0.22f, 0.6f);
            c.rect(0.68f, 0.2f, 0.72f, 0.38f, ink);
            c.rect(0.61f, 0.27f, 0.79f, 0.31f, ink);
            return;
        case 2:  // faster: a winged boot
            c.fill(
                sdf::polygon({0.3f, 0.25f, 0.5f, 0.25f, 0.5f, 0.6f, 0.75f, 0.68f, 0.75f, 0.78f, 0.3f, 0.78f}),
                ink);
            c.fill(sdf::polygon({0.5f, 0.32f, 0.78f, 0.2f, 0.7f, 0.36f, 0.8f, 0.34f, 0.5f, 0.48f}),
                   hex(0xfff59d));
            return;
        case 3:  // extra life: a heart
            c.fill(sdf::unite(sdf::unite(sdf::circle(0.38f, 0.42f, 0.14f), sdf::circle(0.62f, 0.42f, 0.14f)),
                              sdf::polygon({0.25f, 0.47f, 0.75f, 0.47f, 0.5f, 0.78f})),
                   ink);
            return;
        case 4:  // walk through: a ghost passing a wall
            c.rect(0.6f, 0.2f, 0.8f, 0.8f, hex(0xd9774a));
            c.fill(sdf::unite(sdf::circle(0.42f, 0.42f, 0.18f), sdf::rect(0.24f, 0.42f, 0.6f, 0.76f)),
                   hex(0xffffff, 210));
            c.circle(0.36f, 0.42f, 0.035f, hex(0x263238));
            c.circle(0.48f, 0.42f, 0.035f, hex(0x263238));
            return;
        default:  // spare: a question mark badge
            // Cutting the ring at y = 0.45, just below its centre at 0.38, leaves the hook; the
            // line then starts at the ring's right side, 0.5 + 0.15 = 0.65, and leads to the
            // middle above the dot.
            c.fill(sdf::intersect(sdf::outline(sdf::circle(0.5f, 0.38f, 0.15f), 0.05f),
                                  sdf::rect(0, 0, 1, 0.45f)),
                   ink);
            c.line(0.65f, 0.4f, 0.5f, 0.55f, 0.1f, ink);
            c.circle(0.5f, 0.74f, 0.06f, ink);
            return;
    }
}

void game_icon(ArtCanvas& c, int) {
    c.round_rect(0.04f, 0.04f, 0.96f, 0.96f, 0.12f, hex(0x6fae4f));
    c.set_zoom(0.7f, 0.36f, 0.55f);
    hero(c, 1, 1, hex(0x1e88e5));
    // The zoom would apply to the bomb as well, so it is put back to 1 before the bomb is placed
    // in plain cell coordinates.
    c.set_zoom(1.0f);
    bomb(c, 0.74f, 0.7f, 0.14f, 1.0f);
}

void battle_icon(ArtCanvas& c, int) {
    c.round_rect(0.04f, 0.04f, 0.96f, 0.96f, 0.12f, hex(0x6fae4f));
    c.set_zoom(0.6f, 0.25f, 0.5f);
    hero(c, 3, 0, hex(0x1e88e5));
    c.set_zoom(0.6f, 0.75f, 0.5f);
    hero(c, 2, 2, hex(0xe53935));
}

}  // namespace kb::bomber::paint

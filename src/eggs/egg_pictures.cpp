// Eggs and balls of the egg shooter and the icons that switch between them.
#include "eggs/egg_pictures.h"

#include <cmath>

#include "session/picture_pieces.h"

namespace kb::eggs::paint {

using namespace render;
using namespace session::paint;

namespace {

/// The shape that stands for a colour: circle, triangle, square, diamond, star, cross, ring and heart.
Sdf colour_mark(int colour, float cx, float cy, float s) {
    switch (colour) {
        case 0:
            return sdf::circle(cx, cy, s);
        case 1:
            return sdf::polygon({cx, cy - s, cx + s, cy + s * 0.8f, cx - s, cy + s * 0.8f});
        case 2:
            return sdf::rect(cx - s * 0.8f, cy - s * 0.8f, cx + s * 0.8f, cy + s * 0.8f);
        case 3:
            return sdf::polygon({cx, cy - s, cx + s, cy, cx, cy + s, cx - s, cy});
        case 4:
            return star_shape(cx, cy, s * 1.1f, s * 0.45f);
        case 5:
            return sdf::unite(sdf::rect(cx - s, cy - s * 0.3f, cx + s, cy + s * 0.3f),
                              sdf::rect(cx - s * 0.3f, cy - s, cx + s * 0.3f, cy + s));
        case 6:
            return sdf::outline(sdf::circle(cx, cy, s * 0.75f), s * 0.25f);
        default:
            return sdf::unite(sdf::unite(sdf::circle(cx - s * 0.45f, cy - s * 0.2f, s * 0.5f),
                                         sdf::circle(cx + s * 0.45f, cy - s * 0.2f, s * 0.5f)),
                              sdf::polygon({cx - s * 0.95f, cy, cx + s * 0.95f, cy, cx, cy + s}));
    }
}

/// A colour's symbol for colour-blind players: the mark in white on a near-black edge, so it stands out on
/// light and dark colours alike.
void colour_symbol(ArtCanvas& c, int colour, float cx, float cy, float s) {
    const Sdf mark = colour_mark(colour, cx, cy, s);
    const float edge = s * 0.3f;
    c.fill([mark, edge](float x, float y) { return mark(x, y) - edge; }, hex(0x101418, 240));
    c.fill(mark, hex(0xffffff));
}

}  // namespace

void egg_picture(ArtCanvas& c, int index) {
    egg(c, index, 0.5f, 0.5f, 0.46f);
}

void ball_picture(ArtCanvas& c, int index) {
    Rgba base = egg_colour(index);
    c.shadow(sdf::circle(0.5f, 0.5f, 0.44f), 0, 0.03f, 0.04f, hex(0x000000, 80));
    c.fill(sdf::circle(0.5f, 0.5f, 0.45f), [base](float x, float y) {
        float d = std::hypot(x - 0.36f, y - 0.32f) / 0.85f;
        return mix(shade(base, 1.4f), shade(base, 0.65f), d);
    });
    c.fill(colour_mark(index, 0.5f, 0.54f, 0.14f), hex(0xffffff, 210));
    c.fill(sdf::ellipse(0.35f, 0.28f, 0.12f, 0.07f), hex(0xffffff, 200));
}

void egg_symbol_picture(ArtCanvas& c, int index) {
    egg_picture(c, index);
    colour_symbol(c, index, 0.5f, 0.56f, 0.22f);
}

void ball_symbol_picture(ArtCanvas& c, int index) {
    ball_picture(c, index);
    colour_symbol(c, index, 0.5f, 0.54f, 0.22f);
}

void egg_pop_picture(ArtCanvas& c, int index) {
    // The picture spans 2.4 eggs: the egg itself is the middle 0.38 of it.
    const float t = static_cast<float>(index) / 3.0f;  // 0 at the pop, 1 as it fades out
    const auto fade = static_cast<std::uint8_t>(255.0f - 85.0f * t);
    const Rgba flash = with_alpha(hex(0xfffde7), fade);
    const Rgba glow = with_alpha(hex(0xffca28), fade);
    // A flash where the egg was, shrinking as the pieces leave.
    const float core = 0.19f * (1.0f - 0.45f * t);
    c.fill(sdf::circle(0.5f, 0.5f, core + 0.04f), glow);
    c.fill(sdf::circle(0.5f, 0.5f, core), flash);
    // A ring running out past the egg.
    const float ring = 0.24f + 0.2f * t;
    c.fill(sdf::outline(sdf::circle(0.5f, 0.5f, ring), 0.04f), glow);
    // Eight pieces of shell flying out, each turned its own way, edged so they show on light and dark.
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 0.785f + 0.3f;
        const float d = 0.2f + 0.24f * t;
        const float x = 0.5f + std::cos(a) * d, y = 0.5f + std::sin(a) * d;
        const float s = 0.085f * (1.0f - 0.25f * t);
        const float ca = std::cos(a * 3.0f), sa = std::sin(a * 3.0f);
        const Sdf shard =
            sdf::polygon({x + ca * s, y + sa * s, x - sa * s * 0.9f, y + ca * s * 0.9f, x - ca * s * 0.9f,
                          y - sa * s * 0.9f, x + sa * s * 0.8f, y - ca * s * 0.8f});
        c.fill(sdf::outline(shard, 0.012f), glow);
        c.fill(shard, flash);
    }
}

void egg_texture_picture(ArtCanvas& c, int index) {
    round_button(c, hex(0x7e57c2));
    c.set_zoom(0.45f);
    if (index == 0) {
        egg(c, 2, 0.5f, 0.52f, 0.46f);
    } else {
        ball_picture(c, 4);
    }
}

void game_icon(ArtCanvas& c, int) {
    c.round_rect(0.04f, 0.04f, 0.96f, 0.96f, 0.12f, hex(0x283593));
    for (int i = 0; i < 5; ++i)
        egg(c, i, 0.22f + (i % 3) * 0.28f + (i >= 3 ? 0.14f : 0.0f), i >= 3 ? 0.62f : 0.34f, 0.15f);
}

}  // namespace kb::eggs::paint

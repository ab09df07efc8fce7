// Canvas pictures (buttons, boards, pads, menu pictures) and backdrops.
#include "kit/ui_pictures.h"

#include <cmath>
#include <vector>

namespace kb::kit::paint {

using namespace render;

// Ten points alternate between the outer and the inner radius, 0.6283 radians (36 degrees) apart.
// The first angle is a quarter turn back, which points up because y runs downward: point 0 is (cx,
// cy - r_outer).
Sdf star_shape(float cx, float cy, float r_outer, float r_inner) {
    std::vector<float> pts;
    for (int i = 0; i < 10; ++i) {
        float a = -1.5708f + i * 0.6283f;
        float r = i % 2 == 0 ? r_outer : r_inner;
        pts.push_back(cx + std::cos(a) * r);
        pts.push_back(cy + std::sin(a) * r);
    }
    return sdf::polygon(std::move(pts));
}

// Painted back to front. The white disc has radius 0.45 and the coloured face 0.39, which leaves a
// white ring 0.06 wide. Callers draw their icon afterwards, on top.
void round_button(ArtCanvas& c, Rgba face) {
    c.shadow(sdf::circle(0.5f, 0.5f, 0.44f), 0.0f, 0.03f, 0.04f, hex(0x000000, 110));
    c.circle(0.5f, 0.5f, 0.45f, hex(0xffffff));
    c.fill(sdf::circle(0.5f, 0.5f, 0.39f),
           [face](float, float y) { return mix(shade(face, 1.2f), shade(face, 0.8f), y); });
}

// Every offset is a multiple of `r`, so the whole bomb scales together. The fuse and spark rise
// above the sphere: with cy 0.56, r 0.2 and spark 0.8 the spark's centre is at y 0.276 and its top
// point at 0.204, so leave room above.
void bomb(ArtCanvas& c, float cx, float cy, float r, float spark) {
    c.shadow(sdf::ellipse(cx, cy + r * 0.85f, r * 0.9f, r * 0.3f), 0, 0, 0.05f, hex(0x000000, 90));
    c.fill(sdf::circle(cx, cy, r), [cx, cy, r](float x, float y) {
        // Distance from a light spot up and to the left of the centre. The farthest point of the
        // sphere is about 1.495 r away, giving 0.93, so the blend stays below 1 everywhere inside.
        float d = std::hypot(x - (cx - r * 0.35f), y - (cy - r * 0.35f)) / (r * 1.6f);
        return mix(hex(0x5b6b7d), hex(0x10151c), d);
    });
    c.circle(cx - r * 0.35f, cy - r * 0.4f, r * 0.18f, hex(0xffffff, 200));
    c.rect(cx + r * 0.3f, cy - r * 1.05f, cx + r * 0.75f, cy - r * 0.7f, hex(0x37474f));
    c.line(cx + r * 0.55f, cy - r * 1.0f, cx + r * 0.8f, cy - r * 1.35f, r * 0.14f, hex(0xbcaaa4));
    // A spark of 0 leaves the bare fuse.
    if (spark > 0.0f) {
        c.fill(star_shape(cx + r * 0.85f, cy - r * 1.42f, r * 0.45f * spark, r * 0.18f * spark),
               hex(0xffca28));
        c.circle(cx + r * 0.85f, cy - r * 1.42f, r * 0.12f * spark, hex(0xffffff));
    }
}

namespace {

/// A small mark per colour, so colours can be told apart without seeing colour.
void button_face(ArtCanvas& c, Rgba face) {
    c.shadow(sdf::round_rect(0.04f, 0.08f, 0.96f, 0.92f, 0.16f), 0, 0.03f, 0.03f, hex(0x000000, 100));
    // This darker slab reaches down to 0.9 while the face stops at 0.84, and the strip left below
    // looks like the button's thickness.
    c.round_rect(0.04f, 0.06f, 0.96f, 0.9f, 0.16f, shade(face, 0.6f));
    c.fill(sdf::round_rect(0.06f, 0.07f, 0.94f, 0.84f, 0.14f),
           [face](float, float y) { return mix(shade(face, 1.25f), shade(face, 0.9f), y); });
    // A faint gloss over the upper part, painted last so that it lightens the face.
    c.round_rect(0.1f, 0.1f, 0.9f, 0.34f, 0.1f, with_alpha(hex(0xffffff), 60));
}

void pad_button(ArtCanvas& c, Rgba face) {
    // Both discs are partly transparent, so the play field shows through the pad.
    c.circle(0.5f, 0.5f, 0.46f, hex(0xffffff, 90));
    c.circle(0.5f, 0.5f, 0.42f, with_alpha(face, 150));
}

// The shape is drawn pointing up and turned by quarter turns clockwise: 0 up, 1 right, 2 down, 3
// left.
void arrow(ArtCanvas& c, int turn) {
    pad_button(c, hex(0x37474f));
    c.set_turn(turn);
    c.fill(sdf::polygon({0.5f, 0.24f, 0.74f, 0.56f, 0.58f, 0.56f, 0.58f, 0.74f, 0.42f, 0.74f, 0.42f, 0.56f,
                         0.26f, 0.56f}),
           hex(0xffffff, 230));
}

void house(ArtCanvas& c, Rgba ink) {
    c.fill(sdf::polygon({0.5f, 0.2f, 0.8f, 0.48f, 0.2f, 0.48f}), ink);
    // The walls start at 0.46, just above the roof's lower edge at 0.48, so no gap shows between
    // them.
    c.rect(0.28f, 0.46f, 0.72f, 0.78f, ink);
}

}  // namespace

void ui_picture(ArtCanvas& c, int index) {
    const Rgba ink = hex(0xffffff);
    // The case numbers are the picture numbers of ui_art.h, so a change in one needs the same
    // change in the other. The spare numbers 12 to 16 reach the default and paint nothing.
    switch (index) {
        case 0:
            return button_face(c, hex(0x1e88e5));
        case 1:
            return button_face(c, hex(0x43a047));
        case 2:
            return button_face(c, hex(0xfb8c00));
        case 3:
            // A frame for nine slices: the corners and the frame lie within 0.16 of each side, and the
            // middle changes only downwards, so stretching it either way keeps it the same.
            c.shadow(sdf::round_rect(0.02f, 0.02f, 0.98f, 0.98f, 0.1f), 0, 0.01f, 0.02f, hex(0x000000, 140));
            c.round_rect(0.02f, 0.02f, 0.98f, 0.98f, 0.1f, hex(0xffe0b2));
            c.fill(sdf::outline(sdf::round_rect(0.02f, 0.02f, 0.98f, 0.98f, 0.1f), 0.006f), hex(0xc8a27a));
            c.fill(sdf::round_rect(0.075f, 0.075f, 0.925f, 0.925f, 0.06f),
                   [](float, float y) { return mix(hex(0x2c3e66), hex(0x1a2540), y); });
            return;
        case 4:
            return arrow(c, 0);
        case 5:
            return arrow(c, 2);
        case 6:
            return arrow(c, 3);
        case 7:
            return arrow(c, 1);
        case 8:
            pad_button(c, hex(0xd32f2f));
            c.fill(sdf::outline(sdf::circle(0.5f, 0.5f, 0.2f), 0.03f), ink);
            // Each tick runs from 0.28 to 0.14 from the centre and so crosses the ring at 0.2.
            c.line(0.5f, 0.22f, 0.5f, 0.36f, 0.05f, ink);
            c.line(0.5f, 0.64f, 0.5f, 0.78f, 0.05f, ink);
            c.line(0.22f, 0.5f, 0.36f, 0.5f, 0.05f, ink);
            c.line(0.64f, 0.5f, 0.78f, 0.5f, 0.05f, ink);
            return;
        case 9:
            pad_button(c, hex(0xff6f00));
            return bomb(c, 0.48f, 0.56f, 0.2f, 0.8f);
        case 10:
            c.circle(0.5f, 0.5f, 0.48f, hex(0xffffff, 60));
            c.fill(sdf::outline(sdf::circle(0.5f, 0.5f, 0.44f), 0.02f), hex(0xffffff, 160));
            // One small arrowhead near the top edge, repeated at each quarter turn.
            for (int t = 0; t < 4; ++t) {
                c.set_turn(t);
                c.fill(sdf::polygon({0.5f, 0.08f, 0.58f, 0.18f, 0.42f, 0.18f}), hex(0xffffff, 170));
            }
            return;
        case 11:
            c.fill(sdf::circle(0.5f, 0.5f, 0.4f),
                   [](float x, float y) { return mix(hex(0xeceff1), hex(0x90a4ae), (x + y) / 2); });
            return;
        case 17:
            button_face(c, hex(0x29b6f6));
            // The outline's top point is at 0.68 - 0.12 = 0.56, which leaves the upper half of the
            // tile clear.
            return c.fill(sdf::outline(star_shape(0.5f, 0.68f, 0.12f, 0.05f), 0.012f), hex(0xffffff, 150));
        case 18:
            button_face(c, hex(0x78909c));
            // The shackle is a ring cut off below 0.45. The body starts at 0.42 and covers the cut
            // ends.
            c.fill(sdf::intersect(sdf::outline(sdf::circle(0.5f, 0.42f, 0.12f), 0.035f),
                                  sdf::rect(0, 0, 1, 0.45f)),
                   ink);
            return c.round_rect(0.32f, 0.42f, 0.68f, 0.7f, 0.04f, ink);
        case 19:
            // A star reaches farther up than down from its centre, so the centre sits at 0.53: the
            // top point is at 0.07 and the lowest ones at about 0.90.
            return c.fill(star_shape(0.5f, 0.53f, 0.46f, 0.2f), hex(0xffc107));
        case 20:
            // Two overlapping circles and a triangle are joined into one shape first, then filled
            // once.
            return c.fill(
                sdf::unite(sdf::unite(sdf::circle(0.33f, 0.38f, 0.2f), sdf::circle(0.67f, 0.38f, 0.2f)),
                           sdf::polygon({0.14f, 0.45f, 0.86f, 0.45f, 0.5f, 0.88f})),
                hex(0xe53935));
        case 21:
            round_button(c, hex(0xe53935));
            c.line(0.36f, 0.36f, 0.64f, 0.64f, 0.08f, ink);
            return c.line(0.64f, 0.36f, 0.36f, 0.64f, 0.08f, ink);
        case 22:
            round_button(c, hex(0x43a047));
            return house(c, ink);
        case 23:
            round_button(c, hex(0x1e88e5));
            // The ring loses its upper right part (x from 0.5, y from 0.3 to 0.5), and the
            // arrowhead below is placed at that opening.
            c.fill(sdf::intersect(sdf::outline(sdf::circle(0.5f, 0.52f, 0.18f), 0.04f),
                                  sdf::subtract(sdf::rect(0, 0, 1, 1), sdf::rect(0.5f, 0.3f, 1, 0.5f))),
                   ink);
            return c.fill(sdf::polygon({0.56f, 0.26f, 0.72f, 0.36f, 0.56f, 0.46f}), ink);
        case 24:
            round_button(c, hex(0x43a047));
            c.fill(sdf::polygon({0.38f, 0.3f, 0.62f, 0.5f, 0.38f, 0.7f}), ink);
            return c.rect(0.63f, 0.3f, 0.69f, 0.7f, ink);
        case 25:
            round_button(c, hex(0x43a047));
            // The triangle's centre of mass is at x = (0.4 + 0.4 + 0.68) / 3, about 0.49, so it
            // looks centred although its edges are not.
            return c.fill(sdf::polygon({0.4f, 0.3f, 0.68f, 0.5f, 0.4f, 0.7f}), ink);
        case 26:
            // The smaller star on top leaves the larger one showing as a border.
            c.fill(star_shape(0.5f, 0.52f, 0.48f, 0.3f), hex(0xffb300));
            c.fill(star_shape(0.5f, 0.52f, 0.4f, 0.26f), hex(0xff7043));
            return bomb(c, 0.48f, 0.56f, 0.22f, 1.0f);
        case 27:
            c.fill(sdf::outline(sdf::circle(0.5f, 0.5f, 0.38f), 0.07f), hex(0x37474f));
            for (int i = 0; i < 6; ++i) {
                // 1.047 radians is 60 degrees, so six spokes fill the circle. The hub is painted
                // last to cover the point where they meet.
                float a = i * 1.047f;
                c.line(0.5f, 0.5f, 0.5f + std::cos(a) * 0.36f, 0.5f + std::sin(a) * 0.36f, 0.05f,
                       hex(0x78909c));
            }
            return c.circle(0.5f, 0.5f, 0.1f, hex(0xffd54f));
        case 28:
            // Partly transparent, so what lies behind stays visible but darker.
            return c.rect(0, 0, 1, 1, hex(0x000000, 160));
        case 29:
            return c.rect(0, 0, 1, 1, ink);
        case 30:
            round_button(c, hex(0x8e24aa));
            c.round_rect(0.28f, 0.34f, 0.72f, 0.66f, 0.05f, ink);
            // Uses the button's own colour, so the triangle looks cut out of the white screen.
            return c.fill(sdf::polygon({0.45f, 0.4f, 0.58f, 0.5f, 0.45f, 0.6f}), hex(0x8e24aa));
        case 31:
            round_button(c, hex(0xffa726));
            c.round_rect(0.36f, 0.32f, 0.46f, 0.68f, 0.02f, ink);
            return c.round_rect(0.54f, 0.32f, 0.64f, 0.68f, 0.02f, ink);
        case 32:
            // A bright band with a dark rim, so the frame shows on light and dark buttons alike; both lie
            // within a quarter of each side for the nine slices.
            c.fill(sdf::outline(sdf::round_rect(0.04f, 0.04f, 0.96f, 0.96f, 0.14f), 0.035f),
                   hex(0x000000, 190));
            return c.fill(sdf::outline(sdf::round_rect(0.125f, 0.125f, 0.875f, 0.875f, 0.1f), 0.07f),
                          hex(0xffeb3b));
        default:
            return;
    }
}

void icon_picture(ArtCanvas& c, int index) {
    // Numbers go in pairs: 0 and 1 sound, 2 and 3 pad size. Any higher number gets the pause
    // picture.
    round_button(c, index <= 1 ? hex(0x26a69a) : (index <= 3 ? hex(0x5c6bc0) : hex(0xffa726)));
    const Rgba ink = hex(0xffffff);
    if (index <= 1) {
        c.rect(0.28f, 0.42f, 0.38f, 0.58f, ink);
        // The cone begins at 0.36, inside the box that ends at 0.38, so the speaker is one solid
        // shape.
        c.fill(sdf::polygon({0.36f, 0.42f, 0.52f, 0.3f, 0.52f, 0.7f, 0.36f, 0.58f}), ink);
        if (index == 0) {
            // The sound waves are rings around the cone's wide end, cut so that only their
            // right-hand arcs remain.
            c.fill(sdf::intersect(sdf::outline(sdf::circle(0.52f, 0.5f, 0.12f), 0.025f),
                                  sdf::rect(0.58f, 0, 1, 1)),
                   ink);
            c.fill(sdf::intersect(sdf::outline(sdf::circle(0.52f, 0.5f, 0.21f), 0.025f),
                                  sdf::rect(0.6f, 0, 1, 1)),
                   ink);
        } else {
            c.line(0.58f, 0.4f, 0.74f, 0.6f, 0.05f, hex(0xff5252));
            c.line(0.74f, 0.4f, 0.58f, 0.6f, 0.05f, hex(0xff5252));
        }
    } else if (index <= 3) {
        c.fill(sdf::outline(sdf::circle(0.46f, 0.46f, 0.15f), 0.03f), ink);
        // The handle starts about 0.156 from the lens centre, right at the ring of radius 0.15.
        c.line(0.57f, 0.57f, 0.7f, 0.7f, 0.07f, ink);
        c.line(0.39f, 0.46f, 0.53f, 0.46f, 0.04f, ink);
        // Both pictures share the minus bar; the upright bar turns it into a plus for "larger".
        if (index == 2)
            c.line(0.46f, 0.39f, 0.46f, 0.53f, 0.04f, ink);
    } else {
        // The same bars as picture 31 of `ui_picture`; keep the two alike.
        c.round_rect(0.36f, 0.32f, 0.46f, 0.68f, 0.02f, ink);
        c.round_rect(0.54f, 0.32f, 0.64f, 0.68f, 0.02f, ink);
    }
}

void field_backdrop(ArtCanvas& c, int) {
    c.fill(sdf::rect(0, 0, 1, 1), [](float x, float y) {
        // Splits the picture into 16 x 16 squares. For x 0.3 and y 0.1 the square is (4, 1), whose
        // sum 5 is odd and takes the first colour.
        int gx = static_cast<int>(x * 16), gy = static_cast<int>(y * 16);
        // Taken from the square's numbers rather than the point, so a square has one even tone; a
        // value of 0.5 leaves its colour unchanged.
        float n = ArtCanvas::noise(gx, gy, 21);
        Rgba base = ((gx + gy) % 2) ? hex(0x2a3324) : hex(0x2e3828);
        return shade(base, 0.95f + 0.1f * n);
    });
}

void screen_backdrop(ArtCanvas& c, int) {
    c.fill(sdf::rect(0, 0, 1, 1), [](float, float y) { return mix(hex(0x243b6b), hex(0x0f1a33), y); });
    // Soft light bands rather than stars: the backdrop is stretched to many shapes of screen.
    // Each ellipse is painted within its own bounds: the backdrop is on the first screen shown.
    auto ellipse = [&c](float cx, float cy, float rx, float ry, Rgba colour) {
        c.fill(sdf::ellipse(cx, cy, rx, ry), colour, {cx - rx, cy - ry, cx + rx, cy + ry});
    };
    // The centres step right and down, (0.2, 0.25), (0.5, 0.35), (0.8, 0.45), and the half width
    // of 0.35 makes neighbouring bands overlap.
    for (int i = 0; i < 3; ++i)
        ellipse(0.2f + 0.3f * i, 0.25f + 0.1f * i, 0.35f, 0.06f, hex(0x3a5a96, 35));
    // Both centres lie below the bottom edge, so only the tops show, like hills: they rise to y
    // 0.75 and 0.78, the second in front.
    ellipse(0.25f, 1.05f, 0.4f, 0.3f, hex(0x1b2b4f));
    ellipse(0.75f, 1.1f, 0.45f, 0.32f, hex(0x16233f));
}

}  // namespace kb::kit::paint

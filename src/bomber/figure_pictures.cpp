// The bomber figures and enemies of the three skins. Every figure sheet shares one layout: standing 0-1,
// walking up 2-4, down 5-7, left 8-10, right 11-13, dying 14-17, then two frames for each enemy kind.
#include <cmath>

#include "bomber/bomber_pictures.h"
#include "session/picture_pieces.h"

namespace kb::bomber::paint {

using namespace render;
using namespace session::paint;

// Splits a sheet index into direction, walking phase and dying frame, where -1 means not dying.
// Index 9 gives (9 - 2) / 3 = 2, left, and phase 1. Indices from 14 up count as dying frames, so
// callers must deal with enemy pictures first.
Pose pose_of(int index) {
    if (index <= 1)
        return {1, 1, -1};
    if (index <= 13)
        return {(index - 2) / 3, (index - 2) % 3, -1};
    return {1, 1, index - 14};
}

void dying_frame(ArtCanvas& c, int f) {
    // A dying figure shrinks, tips over and fades; the frames are drawn by the caller after this.
    c.set_zoom(1.0f - f * 0.15f, 0.5f, 0.9f);
    if (f >= 2)
        c.set_turn(f == 2 ? 1 : 2);
}

namespace {

void blob(ArtCanvas& c, Rgba body, int frame, int kind) {
    float squash = frame == 0 ? 1.0f : 0.9f;
    c.shadow(sdf::ellipse(0.5f, 0.88f, 0.3f, 0.07f), 0, 0, 0.04f, hex(0x000000, 80));
    // In frame 1 the ellipse is 0.288 high instead of 0.32 and wider in return. Its centre drops
    // by 0.03, which keeps the lower edge near 0.87, so the body squashes onto the ground instead
    // of floating.
    Sdf shape = kind == 4 ? sdf::unite(sdf::circle(0.5f, 0.45f, 0.3f), sdf::rect(0.2f, 0.45f, 0.8f, 0.86f))
                          : sdf::ellipse(0.5f, 0.55f + (1 - squash) * 0.3f, 0.32f / squash, 0.32f * squash);
    c.fill(shape, [body](float, float y) { return mix(shade(body, 1.25f), shade(body, 0.8f), y); });
    // Three bumps along the lower edge, centred at 0.3, 0.5 and 0.7, move sideways by 0.04 in
    // frame 1.
    if (kind == 4)
        for (int i = 0; i < 3; ++i)
            c.circle(0.3f + i * 0.2f + frame * 0.04f, 0.86f, 0.08f, shade(body, 1.0f));
    if (kind == 1)
        c.fill(sdf::polygon({0.5f, 0.05f, 0.62f, 0.3f, 0.38f, 0.3f}), body);
    if (kind == 3) {
        for (int i = 0; i < 5; ++i) {
            // Since y grows downward, negative angles point up: the five spikes fan from -2.6 to
            // -0.52 radians, the middle one at -1.56, almost straight up.
            float a = -2.6f + i * 0.52f;
            c.line(0.5f + std::cos(a) * 0.3f, 0.55f + std::sin(a) * 0.3f, 0.5f + std::cos(a) * 0.42f,
                   0.55f + std::sin(a) * 0.42f, 0.05f, shade(body, 0.7f));
        }
    }
    c.circle(0.4f, 0.5f, 0.08f, hex(0xffffff));
    c.circle(0.6f, 0.5f, 0.08f, hex(0xffffff));
    // The pupils shift by 0.02 between frames while the whites stay, which makes the eyes move.
    c.circle(0.41f + frame * 0.02f, 0.52f, 0.04f, figure_ink());
    c.circle(0.61f + frame * 0.02f, 0.52f, 0.04f, figure_ink());
    if (kind != 4)
        c.line(0.42f, 0.68f, 0.58f, 0.68f, 0.035f, shade(body, 0.5f));
}

const Rgba kHeroEnemies[5] = {hex(0xff9800), hex(0x29b6f6), hex(0xf06292), hex(0x9575cd), hex(0xcfd8dc)};

}  // namespace

void hero_picture(ArtCanvas& c, int index) {
    // Each enemy kind has two frames: index 23 is 5 past 18, so kind 2 and frame 1.
    if (index >= 18 && index <= 27)
        return blob(c, kHeroEnemies[(index - 18) / 2], (index - 18) % 2, (index - 18) / 2);
    const Rgba suit = hex(0x1e88e5);
    // Indices 28 to 31 have to be handled before pose_of, which would read them as dying frames 14
    // to 17. The halo is painted first so that the figure stands in front of it.
    if (index == 29) {
        c.circle(0.5f, 0.55f, 0.46f, hex(0xffd54f, 110));
        return hero(c, 1, 1, hex(0xffb300));
    }
    if (index == 30 || index == 31)
        return hero(c, 1, index == 30 ? 1 : 0, hex(0xe53935));
    if (index == 28)
        return hero(c, 1, 1, suit);
    Pose p = pose_of(index);
    if (p.dying >= 0) {
        dying_frame(c, p.dying);
        // The suit turns grey in thirds, from its full colour at dying frame 0 to the grey at
        // frame 3.
        hero(c, 1, 1, mix(suit, hex(0xb0bec5), p.dying / 3.0f));
        c.set_zoom(1.0f - p.dying * 0.15f, 0.5f, 0.9f);
        // The patch covers what was painted there, so the eyes of the dying face are drawn on a
        // plain ground.
        c.fill(sdf::round_rect(0.33f, 0.28f, 0.67f, 0.48f, 0.09f), hex(0xffcc80));
        eyes(c, 1, 0.5f, 0.37f, 0.08f, 0.035f, true, figure_ink());
        return;
    }
    hero(c, p.direction, index <= 1 ? (index == 0 ? 1 : 1) : p.phase, suit);
    if (index == 1)
        c.rect(0.36f, 0.36f, 0.64f, 0.39f, hex(0xffcc80));  // blink
}

void robot_picture(ArtCanvas& c, int index) {
    const Rgba metal = hex(0xef5350);
    // Enemies are drawn and returned here, before pose_of could take them for dying frames. The
    // index must not exceed 27, because kind selects one of five body colours.
    if (index >= 18) {
        // Enemies of this skin: hovering drones with one big eye.
        int kind = (index - 18) / 2, frame = (index - 18) % 2;
        const Rgba bodies[5] = {hex(0x8d6e63), hex(0x26a69a), hex(0x7e57c2), hex(0xffca28), hex(0xb0bec5)};
        // Frame 1 sits 0.04 lower. The shadow does not use bob, so the drone seems to hover above
        // it.
        float bob = frame * 0.04f;
        c.shadow(sdf::ellipse(0.5f, 0.9f, 0.22f, 0.05f), 0, 0, 0.04f, hex(0x000000, 80));
        c.fill(sdf::round_rect(0.2f, 0.25f + bob, 0.8f, 0.75f + bob, kind == 4 ? 0.3f : 0.1f), bodies[kind]);
        c.rect(0.1f, 0.45f + bob, 0.2f, 0.55f + bob, shade(bodies[kind], 0.6f));
        c.rect(0.8f, 0.45f + bob, 0.9f, 0.55f + bob, shade(bodies[kind], 0.6f));
        c.circle(0.5f, 0.48f + bob, 0.14f, hex(0xffffff));
        c.circle(0.5f + frame * 0.04f, 0.48f + bob, 0.07f, hex(0xd50000));
        c.line(0.5f, 0.25f + bob, 0.5f, 0.1f + bob, 0.04f, figure_ink());
        c.circle(0.5f, 0.1f + bob, 0.05f, hex(0xffeb3b));
        return;
    }
    Pose p = pose_of(index);
    if (p.dying >= 0)
        dying_frame(c, p.dying);
    float step = step_offset(p.phase);
    c.shadow(sdf::ellipse(0.5f, 0.92f, 0.24f, 0.05f), 0, 0, 0.04f, hex(0x000000, 80));
    // The legs take the step with opposite signs, and each arm below moves against the leg on its
    // own side, which gives a walking swing.
    c.rect(0.34f, 0.72f + step, 0.44f, 0.9f + step, figure_ink());
    c.rect(0.56f, 0.72f - step, 0.66f, 0.9f - step, figure_ink());
    c.round_rect(0.28f, 0.5f, 0.72f, 0.78f, 0.05f, metal);
    c.rect(0.4f, 0.58f, 0.6f, 0.7f, shade(metal, 1.4f));
    c.rect(0.2f, 0.52f - step, 0.28f, 0.72f - step, shade(metal, 0.7f));
    c.rect(0.72f, 0.52f + step, 0.8f, 0.72f + step, shade(metal, 0.7f));
    c.round_rect(0.26f, 0.14f, 0.74f, 0.5f, 0.08f, hex(0xeceff1));
    c.line(0.5f, 0.14f, 0.5f, 0.04f, 0.03f, figure_ink());
    c.circle(0.5f, 0.04f, 0.04f, hex(0xffeb3b));
    // Direction 0 is seen from behind and gets a plain strip instead of visor and eyes. For left
    // and right the visor shifts 0.08 to that side.
    if (p.direction != 0) {
        float shift = p.direction == 2 ? -0.08f : (p.direction == 3 ? 0.08f : 0.0f);
        c.round_rect(0.32f + shift, 0.24f, 0.68f + shift, 0.4f, 0.05f, hex(0x263238));
        eyes(c, p.direction, 0.5f, 0.32f, 0.08f, 0.035f, p.dying >= 0, hex(0x76ff03));
    } else {
        c.rect(0.34f, 0.26f, 0.66f, 0.3f, hex(0xb0bec5));
    }
}

}  // namespace kb::bomber::paint

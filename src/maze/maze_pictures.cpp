// Pictures of the maze modes: stone blocks and the trail wall, fruit bricks, the bug-like skin and its
// zombie enemies.
#include "maze/maze_pictures.h"

#include <cmath>

#include "bomber/bomber_pictures.h"
#include "session/picture_pieces.h"

namespace kb::maze::paint {

using namespace render;
using namespace session::paint;
using bomber::paint::dying_frame;
using bomber::paint::Pose;
using bomber::paint::pose_of;

// Index 6 is painted and returned early; any other index picks a colour straight from an
// eight-entry table with no range check, so callers must keep to 0 to 7.
void block_picture(ArtCanvas& c, int index) {
    if (index == 6) {
        // The new mode's trail wall: a glowing hedge.
        c.rect(0, 0, 1, 1, hex(0x1b5e20));
        // A 3 by 3 grid of leaves: `i % 3` is the column and `i / 3` the row, so i = 5 lands at
        // (0.83, 0.5). The radius 0.2 is more than half the 0.33 spacing, so neighbours overlap.
        // Odd i are tinted, which gives a checker pattern because a row has three leaves.
        for (int i = 0; i < 9; ++i)
            c.circle(0.17f + (i % 3) * 0.33f, 0.17f + (i / 3) * 0.33f, 0.2f,
                     mix(hex(0x43a047), hex(0xc6ff00), (i % 2) * 0.4f));
        c.fill(sdf::outline(sdf::rect(0.03f, 0.03f, 0.97f, 0.97f), 0.03f), hex(0xc6ff00, 200));
        return;
    }
    // Entry 6 is never drawn, since the trail wall returned above; it holds the place so that
    // index 7 finds its own colour.
    const Rgba tops[8] = {hex(0xb0bec5), hex(0x9ccc65), hex(0xe6c98f), hex(0x78909c),
                          hex(0xc17f6a), hex(0xb3e5fc), hex(0x000000), hex(0x616161)};
    Rgba top = tops[index];
    c.rect(0, 0, 1, 1, shade(top, 0.55f));
    // Four stones, two by two; i = 3 starts at (0.5, 0.5). The lighter face stops at y + 0.3 while
    // the stone reaches y + 0.46, which leaves a darker front edge below it.
    for (int i = 0; i < 4; ++i) {
        float x = (i % 2) * 0.5f, y = (i / 2) * 0.5f;
        c.round_rect(x + 0.04f, y + 0.04f, x + 0.46f, y + 0.46f, 0.08f, shade(top, 0.8f + 0.1f * (i % 3)));
        c.round_rect(x + 0.07f, y + 0.06f, x + 0.43f, y + 0.3f, 0.06f, top);
    }
}

// Ten fruits on two crate colours make the 20 pictures: the tens choose the wood and the units the
// fruit, so 13 is grapes on the darker wood.
void fruit_picture(ArtCanvas& c, int index) {
    Rgba wood = index < 10 ? hex(0xc58b4b) : hex(0x8d6e63);
    c.rect(0, 0, 1, 1, shade(wood, 0.6f));
    c.round_rect(0.05f, 0.05f, 0.95f, 0.95f, 0.06f, wood);
    c.rect(0.05f, 0.3f, 0.95f, 0.34f, shade(wood, 0.75f));
    c.rect(0.05f, 0.64f, 0.95f, 0.68f, shade(wood, 0.75f));
    const Rgba leaf = hex(0x43a047);
    switch (index % 10) {
        case 0:  // apple
            c.circle(0.5f, 0.55f, 0.26f, hex(0xe53935));
            c.line(0.5f, 0.3f, 0.54f, 0.18f, 0.05f, hex(0x5d4037));
            c.fill(sdf::ellipse(0.62f, 0.24f, 0.09f, 0.05f), leaf);
            break;
        case 1:  // orange
            c.circle(0.5f, 0.55f, 0.27f, hex(0xfb8c00));
            c.circle(0.5f, 0.3f, 0.04f, leaf);
            break;
        case 2:  // lemon
            c.fill(sdf::ellipse(0.5f, 0.55f, 0.32f, 0.22f), hex(0xfdd835));
            break;
        case 3:  // grapes
            // Six grapes in rows of three, two and one, narrowing downwards.
            for (int i = 0; i < 6; ++i) {
                const float gx[6] = {0.38f, 0.5f, 0.62f, 0.44f, 0.56f, 0.5f},
                            gy[6] = {0.4f, 0.4f, 0.4f, 0.55f, 0.55f, 0.7f};
                c.circle(gx[i], gy[i], 0.09f, hex(0x7b1fa2));
            }
            break;
        case 4:  // cherries
            c.line(0.4f, 0.6f, 0.55f, 0.22f, 0.04f, hex(0x558b2f));
            c.line(0.64f, 0.62f, 0.55f, 0.22f, 0.04f, hex(0x558b2f));
            c.circle(0.38f, 0.64f, 0.13f, hex(0xc62828));
            c.circle(0.65f, 0.66f, 0.13f, hex(0xc62828));
            break;
        case 5:  // watermelon slice
            // Both circles are cut to the half below y = 0.35; the red one is 0.07 smaller in
            // radius, so a green rind stays visible around it.
            c.fill(sdf::intersect(sdf::circle(0.5f, 0.35f, 0.4f), sdf::rect(0, 0.35f, 1, 1)), hex(0x2e7d32));
            c.fill(sdf::intersect(sdf::circle(0.5f, 0.35f, 0.33f), sdf::rect(0, 0.35f, 1, 1)), hex(0xef5350));
            c.circle(0.42f, 0.47f, 0.025f, hex(0x212121));
            c.circle(0.58f, 0.47f, 0.025f, hex(0x212121));
            break;
        case 6:  // strawberry
            c.fill(sdf::polygon({0.25f, 0.38f, 0.75f, 0.38f, 0.5f, 0.82f}), hex(0xe91e63));
            c.circle(0.5f, 0.42f, 0.24f, hex(0xe91e63));
            c.fill(sdf::polygon({0.35f, 0.28f, 0.65f, 0.28f, 0.5f, 0.4f}), leaf);
            break;
        case 7:  // banana
            // Cutting a circle shifted up and left out of the first leaves a crescent at the lower
            // right.
            c.fill(sdf::subtract(sdf::circle(0.5f, 0.4f, 0.34f), sdf::circle(0.42f, 0.3f, 0.32f)),
                   hex(0xffee58));
            break;
        case 8:  // pear
            c.circle(0.5f, 0.62f, 0.22f, hex(0xc0ca33));
            c.circle(0.5f, 0.4f, 0.14f, hex(0xc0ca33));
            break;
        default:  // blueberries
            c.circle(0.4f, 0.5f, 0.14f, hex(0x3949ab));
            c.circle(0.6f, 0.58f, 0.14f, hex(0x283593));
            break;
    }
}

void crawler_picture(ArtCanvas& c, int index) {
    Pose p = pose_of(index);
    float step = step_offset(p.phase);
    const Rgba shell = hex(0x43a047);
    // The body is drawn facing up, so direction 0 needs no turn and 1, 2 and 3 map to turns 2, 3
    // and 1. It is set before the first shape so that the whole figure turns together.
    c.set_turn(p.direction == 0 ? 0 : (p.direction == 1 ? 2 : (p.direction == 2 ? 3 : 1)));
    // Seen from above, facing up: six legs, a round shell, a head with antennae.
    for (int i = 0; i < 3; ++i) {
        // The sign of `s` alternates by row and flips between the sides, so the front and rear
        // legs of one side move with the middle leg of the other.
        float y = 0.42f + i * 0.16f, s = (i % 2 ? step : -step);
        c.line(0.3f, y, 0.12f, y - 0.06f + s, 0.04f, figure_ink());
        c.line(0.7f, y, 0.88f, y - 0.06f - s, 0.04f, figure_ink());
    }
    c.fill(sdf::ellipse(0.5f, 0.58f, 0.24f, 0.3f),
           [shell](float x, float) { return mix(shade(shell, 1.3f), shade(shell, 0.8f), x); });
    c.line(0.5f, 0.3f, 0.5f, 0.86f, 0.025f, shade(shell, 0.5f));
    c.circle(0.42f, 0.55f, 0.05f, hex(0xc6ff00));
    c.circle(0.6f, 0.68f, 0.04f, hex(0xc6ff00));
    c.circle(0.5f, 0.24f, 0.14f, hex(0x2e7d32));
    c.line(0.45f, 0.14f, 0.36f, 0.02f + step, 0.025f, figure_ink());
    c.line(0.55f, 0.14f, 0.64f, 0.02f - step, 0.025f, figure_ink());
    c.circle(0.44f, 0.2f, 0.035f, hex(0xffffff));
    c.circle(0.56f, 0.2f, 0.035f, hex(0xffffff));
}

// Below 32 the index is kind * 8 + direction * 2 + frame: 21 gives kind 2, direction 2, frame 1.
void zombie_picture(ArtCanvas& c, int index) {
    const Rgba caps[5] = {hex(0xe53935), hex(0x1e88e5), hex(0xfdd835), hex(0x8e24aa), hex(0x6d4c41)};
    int kind = index / 8, direction = (index % 8) / 2, frame = index % 2;
    // The fifth kind has one direction only, so its frames follow each other directly; the formula
    // above would read 34 as another direction.
    if (index >= 32) {
        kind = 4;
        direction = 1;
        frame = index - 32;
    }
    // Frame 1 lowers the body, head and face by 0.03 and spreads the hands, while the shadow stays
    // put.
    float bob = frame * 0.03f;
    c.shadow(sdf::ellipse(0.5f, 0.9f, 0.24f, 0.05f), 0, 0, 0.04f, hex(0x000000, 80));
    c.fill(sdf::ellipse(0.5f, 0.7f + bob, 0.2f, 0.18f), hex(0x5d4037));
    c.line(0.32f, 0.62f, 0.16f - frame * 0.04f, 0.52f, 0.07f, hex(0x9ccc65));
    c.line(0.68f, 0.62f, 0.84f + frame * 0.04f, 0.52f, 0.07f, hex(0x9ccc65));
    c.circle(0.5f, 0.38f + bob, 0.22f, hex(0x9ccc65));
    // The cap is a circle slightly larger than the head, kept only above y = 0.3 + `bob`, so it
    // moves with the head.
    c.fill(sdf::intersect(sdf::circle(0.5f, 0.36f + bob, 0.23f), sdf::rect(0, 0, 1, 0.3f + bob)), caps[kind]);
    eyes(c, direction, 0.5f, 0.42f + bob, 0.08f, 0.045f, false, hex(0xd50000));
    if (direction != 0)
        c.line(0.42f, 0.52f + bob, 0.58f, 0.5f + bob, 0.03f, hex(0x33691e));
}

void game_icon(ArtCanvas& c, int) {
    c.round_rect(0.08f, 0.08f, 0.92f, 0.92f, 0.1f, hex(0x2e7d32));
    // Each '#' becomes a block of side 0.14 at a pitch of 0.152, so thin gaps remain; the yellow
    // dot drawn last sits in the open middle cell.
    const char* rows[5] = {"#####", "#.#.#", "#...#", "#.###", "#####"};
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 5; ++k)
            if (rows[r][k] == '#')
                c.round_rect(0.12f + k * 0.152f, 0.12f + r * 0.152f, 0.26f + k * 0.152f, 0.26f + r * 0.152f,
                             0.02f, hex(0xaed581));
    c.circle(0.5f, 0.5f, 0.06f, hex(0xffd54f));
}

}  // namespace kb::maze::paint

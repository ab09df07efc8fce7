// Pictures of the tank game: tanks, tiles, the eagle, explosions, power-ups and panel icons.
#include <cmath>

#include "session/picture_pieces.h"
#include "tank/tank_pictures.h"

namespace kb::tank::paint {

using namespace render;
using session::paint::bricks;
using session::paint::star_shape;
using session::paint::tank;

namespace {

const Rgba kOutline = hex(0x1b1f24);
const Rgba kPlayer = hex(0xf2c230);
const Rgba kEnemy1 = hex(0xd9dee3);  // light, so the red tint of a bonus enemy shows
const Rgba kEnemy2 = hex(0x9fd48a);
const Rgba kEnemy3 = hex(0x9db4cf);

// Paints one bevelled block from the outside in, each shape covering the middle of the one before.
// Every inset is a share of the width, also vertically, so the bevel is even only on a square: a
// block 0.5 wide gets a 0.06 rim on all four sides.
void stone_block(ArtCanvas& c, float x0, float y0, float x1, float y1) {
    float w = x1 - x0;
    c.rect(x0, y0, x1, y1, hex(0x5d6670));
    c.rect(x0 + w * 0.12f, y0 + w * 0.12f, x1 - w * 0.12f, y1 - w * 0.12f, hex(0xaab4be));
    // The light edge is a trapezoid along y0 whose short side meets the inner face's corners, so
    // it must use the same 0.12 inset as the rectangle above.
    c.fill(sdf::polygon({x0, y0, x1, y0, x1 - w * 0.12f, y0 + w * 0.12f, x0 + w * 0.12f, y0 + w * 0.12f}),
           hex(0xe3e8ec));
    c.rect(x0 + w * 0.3f, y0 + w * 0.3f, x1 - w * 0.3f, y1 - w * 0.3f, hex(0xc9d1d8));
}

// Splits the cell into blocks x blocks equal squares. The whole tile uses 2 and the quarter tile
// 1, so four quarters set in a square show the same pattern as one whole tile.
void stone_tile(ArtCanvas& c, int blocks) {
    float s = 1.0f / blocks;
    for (int i = 0; i < blocks; ++i)
        for (int j = 0; j < blocks; ++j)
            stone_block(c, i * s, j * s, (i + 1) * s, (j + 1) * s);
}

// Scatters tufts over a tinted base. Place, radius and colour take their noise from different
// second arguments (1 to 4), so one does not follow from another; the seed gives the whole tile
// and the quarter different layouts.
void grass_tile(ArtCanvas& c, int tufts, int seed) {
    c.rect(0, 0, 1, 1, hex(0x2f7d32, 90));
    for (int i = 0; i < tufts; ++i) {
        float x = ArtCanvas::noise(i, 1, seed), y = ArtCanvas::noise(i, 2, seed);
        float r = 0.12f + 0.1f * ArtCanvas::noise(i, 3, seed);
        Rgba leaf = mix(hex(0x2e8b3a), hex(0x7ccf4a), ArtCanvas::noise(i, 4, seed));
        c.fill(sdf::ellipse(x, y, r, r * 0.75f), leaf);
        c.fill(sdf::ellipse(x - r * 0.25f, y - r * 0.25f, r * 0.35f, r * 0.25f), shade(leaf, 1.3f));
    }
}

void snow_tile(ArtCanvas& c) {
    // The weight (x + y) / 2 runs from 0 at corner (0, 0) to 1 at corner (1, 1), which keeps the
    // gradient diagonal and within the two colours.
    c.fill(sdf::rect(0, 0, 1, 1),
           [](float x, float y) { return mix(hex(0xf4f9ff), hex(0xc9dcf0), (x + y) / 2); });
    // All three strokes meet at (0.45, 0.5), so they read as one branching crack.
    c.line(0.15f, 0.2f, 0.45f, 0.5f, 0.025f, hex(0x9fbbd8));
    c.line(0.45f, 0.5f, 0.4f, 0.85f, 0.025f, hex(0x9fbbd8));
    c.line(0.45f, 0.5f, 0.85f, 0.6f, 0.025f, hex(0x9fbbd8));
    c.circle(0.75f, 0.25f, 0.05f, hex(0xffffff));
}

// Paints one of three water frames (0 to 2). Crests stand 0.5 apart and each frame moves them by a
// third of that, so a frame 3 would look like frame 0 and the loop has no jump. Since 0.5 divides
// the cell evenly, a crest cut at the right edge goes on at the left edge of the next tile.
void river_tile(ArtCanvas& c, int frame) {
    c.rect(0, 0, 1, 1, hex(0x1f5fae));
    float shift = frame / 3.0f;
    for (int row = 0; row < 4; ++row) {
        float y = 0.12f + row * 0.25f;
        // Starting at -1 and wrapping at 1.5 brings in crests that only partly reach the cell. In
        // frame 0, row 0, k = 0 gives x = -0.25 and k = 2 gives 0.75: the two halves of a crest
        // lying across the tile border. Odd rows sit 0.25 further, half a spacing.
        for (int k = -1; k < 3; ++k) {
            float x = std::fmod(k * 0.5f + shift * 0.5f + (row % 2) * 0.25f, 1.5f) - 0.25f;
            c.line(x, y, x + 0.14f, y - 0.05f, 0.045f, hex(0x8fc6ff));
            c.line(x + 0.14f, y - 0.05f, x + 0.28f, y, 0.045f, hex(0x8fc6ff));
        }
    }
}

// Paints eight puffs in a ring and two discs over their inner parts. `size` scales everything
// about the centre: at 1.0 the puffs reach 0.28 + 0.16 = 0.44, still inside the cell. `heat` 1
// gives the fiery colours, and lower values mix in more grey.
void explosion(ArtCanvas& c, float size, float heat) {
    for (int i = 0; i < 8; ++i) {
        // 0.785 is about an eighth of a full turn, so eight puffs close the ring. Adding `size`
        // also turns the ring a little between frames of different size.
        float a = i * 0.785f + size;
        float x = 0.5f + std::cos(a) * 0.28f * size, y = 0.5f + std::sin(a) * 0.28f * size;
        c.circle(x, y, 0.16f * size, mix(hex(0xd8431b), hex(0x6b5b55), 1.0f - heat));
    }
    c.circle(0.5f, 0.5f, 0.3f * size, mix(hex(0xff8a1c), hex(0x8c7a70), 1.0f - heat));
    c.circle(0.5f, 0.5f, 0.18f * size, mix(hex(0xfff2a8), hex(0xb0a090), 1.0f - heat));
}

// Both states share one outline, so the picture can be swapped without the eagle seeming to move;
// only the colours, the eye and the red cross differ.
void eagle(ArtCanvas& c, bool destroyed) {
    Rgba gold = destroyed ? hex(0x6d6d6d) : hex(0xe8b62c);
    Rgba dark = destroyed ? hex(0x3c3c3c) : hex(0x9c6a12);
    c.rect(0.05f, 0.82f, 0.95f, 0.95f, hex(0x5d6670));
    c.fill(sdf::polygon({0.5f, 0.25f, 0.95f, 0.3f, 0.8f, 0.5f, 0.62f, 0.55f, 0.62f, 0.82f, 0.38f, 0.82f,
                         0.38f, 0.55f, 0.2f, 0.5f, 0.05f, 0.3f}),
           gold);
    c.fill(sdf::polygon({0.2f, 0.36f, 0.42f, 0.42f, 0.3f, 0.46f}), dark);
    c.fill(sdf::polygon({0.8f, 0.36f, 0.58f, 0.42f, 0.7f, 0.46f}), dark);
    c.circle(0.5f, 0.22f, 0.11f, gold);
    c.fill(sdf::polygon({0.56f, 0.2f, 0.68f, 0.25f, 0.56f, 0.28f}), destroyed ? dark : hex(0xf57c00));
    if (destroyed) {
        c.line(0.2f, 0.15f, 0.8f, 0.8f, 0.07f, hex(0xb71c1c));
        c.line(0.8f, 0.15f, 0.2f, 0.8f, 0.07f, hex(0xb71c1c));
    } else {
        c.circle(0.47f, 0.2f, 0.025f, kOutline);
    }
}

// The barrel is painted last and runs down to y = 0.5, over the turret's upper half, so the two
// look joined.
void small_tank_icon(ArtCanvas& c, Rgba colour) {
    c.round_rect(0.15f, 0.3f, 0.85f, 0.8f, 0.08f, kOutline);
    c.round_rect(0.22f, 0.36f, 0.78f, 0.74f, 0.06f, colour);
    c.circle(0.5f, 0.55f, 0.14f, shade(colour, 0.7f));
    c.rect(0.45f, 0.08f, 0.55f, 0.5f, shade(colour, 0.6f));
}

}  // namespace

// The cases must agree with the picture numbers in tank_art.h. Numbers sharing a body share a
// look, and a number without a case leaves the cell as it was.
void tank_picture(ArtCanvas& c, int index) {
    switch (index) {
        case 0:
        case 1:
        case 2:
        case 3:
            // The picture number itself is passed on as the tank's level of stars, 0 to 3; the
            // last argument is set for the top one, as it is for enemy picture 7.
            tank(c, kPlayer, index, index == 3);
            return;
        case 4:
        case 8: {
            Rgba core = index == 4 ? hex(0xfff176) : hex(0xff8a65);
            // The outline's radius is 0.09 and the core's 0.06, which leaves a dark rim 0.03 wide
            // along the sides. Only the core's colour tells the player's shell from an enemy's.
            c.fill(sdf::capsule(0.5f, 0.36f, 0.5f, 0.64f, 0.09f), kOutline);
            c.fill(sdf::capsule(0.5f, 0.38f, 0.5f, 0.62f, 0.06f), core);
            return;
        }
        case 5:
            tank(c, kEnemy1, 0, false);
            return;
        case 6:
            tank(c, kEnemy2, 0, false);
            return;
        case 7:
            tank(c, kEnemy3, 0, true);
            return;
        case 9:
            bricks(c, 4, hex(0xb5472c), hex(0x6b6158));
            return;
        case 10:
        case 11:
        case 12: {
            // The star's size goes 0.3, 0.48, 0.4 over pictures 10, 11 and 12, so the arrival
            // swells and then shrinks.
            float s = index == 11 ? 0.48f : 0.3f + 0.05f * (index - 10);
            c.fill(star_shape(0.5f, 0.5f, s, s * 0.35f), hex(0xfff8e1));
            c.fill(star_shape(0.5f, 0.5f, s * 0.6f, s * 0.25f), hex(0x80deea));
            return;
        }
        case 13:
            stone_tile(c, 2);
            return;
        case 14:
            grass_tile(c, 14, 3);
            return;
        case 15:
            snow_tile(c);
            return;
        case 16:
            river_tile(c, 0);
            return;
        case 17:
            river_tile(c, 1);
            return;
        // The third water frame lies outside the run 16, 17 because 18 is the brick quarter.
        case 28:
            river_tile(c, 2);
            return;
        case 18:
        case 30:
            bricks(c, 2, hex(0xb5472c), hex(0x6b6158));
            return;
        case 19:
        case 29:
            stone_tile(c, 1);
            return;
        case 20:
            grass_tile(c, 6, 5);
            return;
        case 21:
        case 22:
        case 23:
        case 24: {
            // Indexed by picture number less 21: the blast grows to full size at 23, then shrinks
            // at 24 while its heat falls from 1.0 to 0.3.
            const float size[4] = {0.55f, 0.85f, 1.0f, 0.9f};
            const float heat[4] = {1.0f, 1.0f, 0.7f, 0.3f};
            explosion(c, size[index - 21], heat[index - 21]);
            return;
        }
        case 25:
        case 26: {
            // Each dash spans 0.5 of a 0.785 step. The second picture starts 0.39 later, about
            // half a step, so its dashes are centred on the first one's gaps and alternating the
            // two makes the shield seem to turn.
            float base = index == 25 ? 0.0f : 0.39f;
            for (int i = 0; i < 8; ++i) {
                float a0 = base + i * 0.785f;
                c.line(0.5f + std::cos(a0) * 0.44f, 0.5f + std::sin(a0) * 0.44f,
                       0.5f + std::cos(a0 + 0.5f) * 0.44f, 0.5f + std::sin(a0 + 0.5f) * 0.44f, 0.06f,
                       hex(0x80e5ff, 220));
            }
            return;
        }
        case 27:
            c.fill(star_shape(0.5f, 0.5f, 0.3f, 0.1f), hex(0xffe082));
            return;
        case 31:
            c.fill(sdf::rect(0, 0, 1, 1), [](float x, float y) {
                // Cutting the coordinates down to whole 32nds gives each small square one
                // brightness, which makes the floor grainy instead of smoothly shaded.
                return shade(hex(0x1d2126), 0.9f + 0.2f * ArtCanvas::noise(int(x * 32), int(y * 32), 11));
            });
            return;
        case 32:
            c.rect(0, 0, 1, 1, hex(0x4a525a));
            c.rect(0.08f, 0.08f, 0.92f, 0.92f, hex(0x5f6973));
            return;
        case 33:
            c.rect(0.15f, 0.4f, 0.85f, 0.58f, hex(0x37474f));
            c.rect(0.2f, 0.55f, 0.38f, 0.85f, hex(0x37474f));
            c.rect(0.7f, 0.3f, 0.78f, 0.42f, hex(0x37474f));
            return;
        case 34:
            eagle(c, false);
            return;
        case 35:
            eagle(c, true);
            return;
        case 36:
            small_tank_icon(c, kPlayer);
            return;
        case 37:
            small_tank_icon(c, kEnemy1);
            return;
        case 38:
            c.rect(0.25f, 0.1f, 0.32f, 0.92f, hex(0xeceff1));
            c.fill(sdf::polygon({0.32f, 0.12f, 0.85f, 0.28f, 0.32f, 0.46f}), hex(0xef5350));
            return;
        case 39:
            c.fill(star_shape(0.5f, 0.52f, 0.45f, 0.2f), hex(0xffd54f));
            return;
        default:
            return;
    }
}

void tank_element_picture(ArtCanvas& c, int index) {
    // The boat returns before the power-up frame is painted: the colour table below has entries
    // for pictures 0 to 7 only.
    if (index == 8) {
        // The boat under a tank: a wide wooden hull seen from above, mostly hidden by the tank.
        c.fill(sdf::ellipse(0.5f, 0.5f, 0.5f, 0.48f), hex(0x6d4c2f));
        c.fill(sdf::ellipse(0.5f, 0.5f, 0.42f, 0.4f), hex(0x9c6b3e));
        for (int i = 0; i < 4; ++i)
            c.rect(0.12f, 0.24f + i * 0.15f, 0.88f, 0.26f + i * 0.15f, hex(0x6d4c2f));
        return;
    }
    const Rgba frame[8] = {hex(0x1e88e5), hex(0x00acc1), hex(0x8d6e63), hex(0xfdd835),
                           hex(0xe53935), hex(0x43a047), hex(0xfb8c00), hex(0x00897b)};
    // The white plate is 0.06 larger on each side than the coloured one above it, which leaves a
    // white border.
    c.round_rect(0.04f, 0.04f, 0.96f, 0.96f, 0.16f, hex(0xffffff));
    c.round_rect(0.1f, 0.1f, 0.9f, 0.9f, 0.12f, frame[index]);
    const Rgba ink = hex(0xffffff);
    switch (index) {
        case 0:
            c.fill(
                sdf::polygon({0.5f, 0.2f, 0.78f, 0.3f, 0.72f, 0.62f, 0.5f, 0.8f, 0.28f, 0.62f, 0.22f, 0.3f}),
                ink);
            // Repaints part of the right half in the frame's colour, so the shield looks half
            // filled. It must follow the full shape.
            c.fill(sdf::polygon({0.5f, 0.3f, 0.68f, 0.36f, 0.64f, 0.58f, 0.5f, 0.7f}), frame[0]);
            return;
        case 1:
            c.circle(0.5f, 0.52f, 0.3f, ink);
            // A smaller disc in the frame's colour turns the white one into a dial with a rim 0.06
            // wide; the hands go on after it.
            c.circle(0.5f, 0.52f, 0.24f, frame[1]);
            c.line(0.5f, 0.52f, 0.5f, 0.34f, 0.06f, ink);
            c.line(0.5f, 0.52f, 0.64f, 0.6f, 0.06f, ink);
            return;
        case 2:
            c.line(0.3f, 0.75f, 0.62f, 0.35f, 0.08f, hex(0x5d4037));
            c.fill(sdf::polygon({0.55f, 0.3f, 0.72f, 0.18f, 0.82f, 0.3f, 0.7f, 0.44f}), ink);
            return;
        case 3:
            c.fill(star_shape(0.5f, 0.53f, 0.34f, 0.15f), ink);
            return;
        case 4:
            c.circle(0.48f, 0.56f, 0.24f, hex(0x263238));
            c.rect(0.55f, 0.22f, 0.68f, 0.36f, hex(0x263238));
            c.line(0.66f, 0.24f, 0.78f, 0.16f, 0.04f, ink);
            c.circle(0.42f, 0.5f, 0.06f, hex(0x90a4ae));
            return;
        case 5:
            tank(c, hex(0xfff59d), 0, false);
            return;
        case 6:
            c.rect(0.18f, 0.36f, 0.82f, 0.52f, ink);
            c.rect(0.22f, 0.5f, 0.4f, 0.8f, ink);
            c.rect(0.66f, 0.26f, 0.74f, 0.38f, ink);
            return;
        case 7:
            c.fill(sdf::polygon({0.15f, 0.55f, 0.85f, 0.55f, 0.72f, 0.78f, 0.28f, 0.78f}), ink);
            c.rect(0.48f, 0.18f, 0.53f, 0.56f, ink);
            c.fill(sdf::polygon({0.53f, 0.2f, 0.78f, 0.46f, 0.53f, 0.46f}), ink);
            return;
        default:
            return;
    }
}

void game_icon(ArtCanvas& c, int) {
    c.round_rect(0.04f, 0.04f, 0.96f, 0.96f, 0.12f, hex(0x3e4a3d));
    // Set after the plate, so that the plate keeps its full size and only the tank is drawn at
    // 0.8, with a margin round it.
    c.set_zoom(0.8f);
    tank(c, kPlayer, 1, false);
}

}  // namespace kb::tank::paint

#include "platform/render/art_canvas.h"

#include <gtest/gtest.h>

namespace kb::render {
namespace {

/// A cell of the given placement painted with a soft backdrop and then `shape`, over the whole cell or
/// within the bounds.
ArtCanvas painted(int cell_w, int cell_h, int turns, bool mirror, float zoom, const Sdf& shape,
                  const CellBounds* bounds) {
    ArtCanvas c(cell_w + 6, cell_h + 4);
    c.begin_cell(3, 2, cell_w, cell_h);
    c.set_turn(turns, mirror);
    c.set_zoom(zoom, 0.4f, 0.6f);
    c.fill(sdf::rect(0.1f, 0.1f, 0.9f, 0.9f), hex(0x203040, 128));
    if (bounds)
        c.fill(shape, hex(0xffa040, 200), *bounds);
    else
        c.fill(shape, hex(0xffa040, 200));
    return c;
}

TEST(ArtCanvas, AFillWithinItsShapesBoundsPaintsTheSamePixelsAsOverTheWholeCell) {
    struct Shape {
        const char* name;
        Sdf sdf;
        CellBounds bounds;
    };
    const Shape shapes[] = {
        {"ellipse", sdf::ellipse(0.3f, 0.35f, 0.2f, 0.06f), {0.1f, 0.29f, 0.5f, 0.41f}},
        {"ellipse past the edge", sdf::ellipse(0.75f, 1.1f, 0.45f, 0.32f), {0.3f, 0.78f, 1.2f, 1.42f}},
        {"circle", sdf::circle(0.6f, 0.5f, 0.1f), {0.5f, 0.4f, 0.7f, 0.6f}},
        {"thin line", sdf::capsule(0.2f, 0.2f, 0.8f, 0.25f, 0.01f), {0.19f, 0.19f, 0.81f, 0.26f}},
    };
    struct Placement {
        int w, h, turns;
        bool mirror;
        float zoom;
    };
    const Placement placements[] = {
        {64, 64, 0, false, 1.0f}, {96, 40, 0, false, 1.0f}, {40, 96, 1, false, 1.0f},
        {96, 40, 2, true, 1.0f},  {64, 48, 3, false, 1.3f}, {48, 64, 1, true, 0.7f},
    };
    for (const Shape& s : shapes) {
        for (const Placement& p : placements) {
            SCOPED_TRACE(testing::Message() << s.name << " in " << p.w << "x" << p.h << " turned " << p.turns
                                            << (p.mirror ? " mirrored" : "") << " zoom " << p.zoom);
            const ArtCanvas whole = painted(p.w, p.h, p.turns, p.mirror, p.zoom, s.sdf, nullptr);
            const ArtCanvas within = painted(p.w, p.h, p.turns, p.mirror, p.zoom, s.sdf, &s.bounds);
            int differing = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    differing += whole.pixel(x, y) != within.pixel(x, y);
            EXPECT_EQ(differing, 0);
            // The shape was painted at all (a bounds test on an empty cell would prove nothing).
            EXPECT_NE(
                whole.pixels(),
                painted(p.w, p.h, p.turns, p.mirror, p.zoom, sdf::circle(9, 9, 0.1f), nullptr).pixels());
        }
    }
}

// Bounds too small clip the shape: they limit the work, not just hint at it.
TEST(ArtCanvas, AFillPaintsNothingOutsideItsBounds) {
    ArtCanvas c(64, 64);
    c.begin_cell(0, 0, 64, 64);
    c.fill(sdf::rect(0, 0, 1, 1), hex(0xffffff), {0.0f, 0.0f, 0.25f, 1.0f});
    EXPECT_NE(c.pixel(8, 32) >> 24, 0u);
    EXPECT_EQ(c.pixel(40, 32), 0u);
}

}  // namespace
}  // namespace kb::render

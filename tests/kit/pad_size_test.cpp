/*
 * Checks how PadSize moves a size between its limits. grow and shrink change the float they are
 * given and return whether they did, testing the limit before the step rather than clamping after
 * it. A result can therefore pass a limit by less than one step, and kept is what brings such a
 * size back inside.
 */
#include "kit/pad_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kb::kit {
namespace {

struct Case {
    const char* what;
    float size;
    bool grown;
    float after_grow;
    bool shrunk;
    float after_shrink;
};

// Limits 108 and 216 in steps of 5.4: a 540 pixel screen's fifth and two fifths, as the tank's and the
// bomber's own limits are.
constexpr PadSize kPad{108.0f, 216.0f, 5.4f};

TEST(PadSizeTest, StepsWhileInsideItsLimits) {
    const Case cases[] = {
        {"in the middle", 150.0f, true, 155.4f, true, 144.6f},
        {"just below the largest: one more step may pass it", 214.0f, true, 219.4f, true, 208.6f},
        {"at the largest", 216.0f, false, 216.0f, true, 210.6f},
        {"above the largest (an old stored size)", 300.0f, false, 300.0f, true, 294.6f},
        {"at the smallest", 108.0f, true, 113.4f, false, 108.0f},
        {"below the smallest", 50.0f, true, 55.4f, false, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each direction starts from its own copy because both calls write to their argument:
        // shrinking the grown 155.4 would give 150, not the expected 144.6.
        float grown = c.size;
        EXPECT_EQ(kPad.grow(grown), c.grown);
        EXPECT_FLOAT_EQ(grown, c.after_grow);
        float shrunk = c.size;
        EXPECT_EQ(kPad.shrink(shrunk), c.shrunk);
        EXPECT_FLOAT_EQ(shrunk, c.after_shrink);
    }
}

TEST(PadSizeTest, ASizeThatIsNotANumberNeverChanges) {
    float size = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(kPad.grow(size));
    EXPECT_FALSE(kPad.shrink(size));
    // NaN compares unequal even to itself, so an equality check could not show that the size was
    // left alone.
    EXPECT_TRUE(std::isnan(size));
}

TEST(PadSizeTest, AStoredSizeIsKeptWithinTheLimits) {
    // 648 comes down to 216 and 50 goes up to 108. NaN has to become the smallest size, which a
    // plain std::clamp would not do.
    const struct {
        float size;
        float kept;
    } cases[] = {{150.0f, 150.0f}, {108.0f, 108.0f}, {216.0f, 216.0f},
                 {648.0f, 216.0f}, {50.0f, 108.0f},  {std::numeric_limits<float>::quiet_NaN(), 108.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(kPad.kept(c.size), c.kept) << c.size;
}

}  // namespace
}  // namespace kb::kit

// The camera shake of a bomber round, step by step: 22 frames of a sway that grows weaker, then still.
#include "bomber/camera_shake.h"

#include <gtest/gtest.h>

namespace kb::bomber {
namespace {

TEST(CameraShake, SwaysForTwentyTwoFramesGrowingWeakerThenStops) {
    // With a frame time of 0.1 s: every fourth frame the sway is back at 0; the others add
    // 0.1 * (30 - frame) degrees in the current sense, which turns at frames 0, 2, 6, 10, 14 and 18.
    const float expected[22] = {0.0f,  2.9f, 0.1f,  -2.6f, 0.0f, -2.5f, -0.1f, 2.2f, 0.0f,  2.1f, 0.1f,
                                -1.8f, 0.0f, -1.7f, -0.1f, 1.4f, 0.0f,  1.3f,  0.1f, -1.0f, 0.0f, 0.0f};
    CameraShake shake;
    bool chaos_status = true;
    float rotation = 45.0f;
    for (int frame = 0; frame < 22; ++frame) {
        ASSERT_TRUE(chaos_status) << "frame " << frame;
        shake.step(chaos_status, 0.1f, rotation);
        EXPECT_NEAR(rotation, expected[frame], 1e-4f) << "frame " << frame;
    }
    EXPECT_FALSE(chaos_status) << "the request is cleared when the shake ends";
    EXPECT_EQ(shake.frame_chaos, 1) << "the counter restarts, then grows by one as every step ends";
    EXPECT_EQ(shake.left_right_chaos, 0);
}

TEST(CameraShake, ARequestDuringAShakeDoesNotRestartItAndALaterShakeStartsAtFrameOne) {
    CameraShake shake;
    bool chaos_status = true;
    float rotation = 0.0f;
    int steps = 0;
    while (chaos_status && steps < 100) {
        shake.step(chaos_status, 0.1f, rotation);
        ++steps;
        if (steps == 10)
            chaos_status = true;  // another enemy hit: the flag is raised again while it is up
    }
    EXPECT_EQ(steps, 22);
    EXPECT_EQ(rotation, 0.0f);

    // The next shake of the round starts at frame 1 with no sway direction until frame 2, so it holds the
    // angle the last frame of the previous one left (0.1 * -1 * 9), then sways on, and lasts 21 frames.
    chaos_status = true;
    shake.step(chaos_status, 0.1f, rotation);
    EXPECT_NEAR(rotation, -0.9f, 1e-4f);
    shake.step(chaos_status, 0.1f, rotation);
    EXPECT_NEAR(rotation, -0.9f - 2.8f, 1e-4f);
    steps = 2;
    while (chaos_status && steps < 100) {
        shake.step(chaos_status, 0.1f, rotation);
        ++steps;
    }
    EXPECT_EQ(steps, 21);
}

TEST(CameraShake, AFrozenFrameTimeHoldsTheSwayStillButCountsTheFrames) {
    CameraShake shake;
    bool chaos_status = true;
    float rotation = 0.0f;
    for (int frame = 0; frame < 22; ++frame)
        shake.step(chaos_status, 0.0f, rotation);
    EXPECT_EQ(rotation, 0.0f);
    EXPECT_FALSE(chaos_status);
}

}  // namespace
}  // namespace kb::bomber

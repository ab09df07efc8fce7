#include "press_limiter.h"

#include <gtest/gtest.h>

namespace kb::server {
namespace {

using namespace std::chrono_literals;

// A burst of a minute's presses, then one more for each share of the minute that passes; addresses apart.
TEST(PressLimiterTest, RefillsEvenlyOverAMinutePerAddress) {
    PressLimiter limiter(4);
    const auto start = PressLimiter::Clock::time_point{} + 1h;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(limiter.allow("10.0.0.1", start)) << i;
    EXPECT_FALSE(limiter.allow("10.0.0.1", start));
    EXPECT_TRUE(limiter.allow("10.0.0.2", start)) << "another address has its own presses";
    EXPECT_FALSE(limiter.allow("10.0.0.1", start + 14s));
    EXPECT_TRUE(limiter.allow("10.0.0.1", start + 15s)) << "a quarter minute gives one press back";
    EXPECT_FALSE(limiter.allow("10.0.0.1", start + 16s));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(limiter.allow("10.0.0.1", start + 10min)) << "refilled to a minute's presses, no more";
    EXPECT_FALSE(limiter.allow("10.0.0.1", start + 10min));
}

TEST(PressLimiterTest, ZeroTurnsTheLimitOff) {
    PressLimiter limiter(0);
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(limiter.allow("10.0.0.1"));
}

}  // namespace
}  // namespace kb::server

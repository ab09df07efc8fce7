/*
 * Feeds FrameStats known frame times with their time stamps and checks its two views: a summary
 * over the whole run, whose quantiles are approximate but whose largest value is exact, and a
 * recent view limited to the last second. The JSON form is parsed back to check the same figures.
 */
#include "platform/core/frame_stats.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kb {
namespace {

TEST(FrameStatsTest, SummaryGivesTheRunsQuantilesWithinAPerCent) {
    FrameStats stats;
    // 1000 frames: 1 to 1000 tenths of a millisecond, in a shuffled order.
    for (int i = 0; i < 1000; ++i)
        stats.add(static_cast<double>((i * 379) % 1000 + 1) / 10.0, i / 60.0);
    const FrameStats::Summary s = stats.summary();
    EXPECT_EQ(s.frames, 1000u);
    EXPECT_NEAR(s.median, 50.0, 0.5);
    EXPECT_NEAR(s.p95, 95.0, 0.95);
    EXPECT_NEAR(s.p99, 99.0, 0.99);
    EXPECT_DOUBLE_EQ(s.largest, 100.0);
}

TEST(FrameStatsTest, EdgeTimesStayInRange) {
    struct Case {
        const char* what;
        double ms;
    };
    for (const Case& c : {Case{"nothing", 0.0}, Case{"below the first bin", 0.001}, Case{"negative", -3.0},
                          Case{"far beyond the last bin", 1e9}}) {
        FrameStats stats;
        stats.add(c.ms, 0.0);
        const FrameStats::Summary s = stats.summary();
        EXPECT_LE(s.median, s.largest) << c.what;
        EXPECT_GE(s.median, 0.0) << c.what;
        // A negative time counts as 0, and a huge one is kept exactly even though it lies beyond
        // the bins.
        EXPECT_DOUBLE_EQ(s.largest, std::max(0.0, c.ms)) << c.what;
    }
    EXPECT_EQ(FrameStats().summary().frames, 0u);
}

TEST(FrameStatsTest, RecentCoversTheLastSecond) {
    FrameStats stats;
    stats.add(40.0, 0.0);  // a slow frame, more than a second before the last
    for (int i = 1; i <= 60; ++i)
        stats.add(i % 2 ? 2.0 : 4.0, 1.0 + i / 60.0);
    stats.add(9.0, 2.01);
    const FrameStats::Recent r = stats.recent();
    EXPECT_DOUBLE_EQ(r.last, 9.0);
    EXPECT_DOUBLE_EQ(r.worst, 9.0);
    // The window holds thirty 2.0s, thirty 4.0s and one 9.0; the middle of these 61 values is 4.0.
    EXPECT_DOUBLE_EQ(r.median, 4.0);
    EXPECT_DOUBLE_EQ(stats.summary().largest, 40.0);
}

TEST(FrameStatsTest, SummaryJsonNamesEveryFigure) {
    FrameStats stats;
    stats.add(2.5, 0.0);
    stats.add(3.5, 0.1);
    const auto j = nlohmann::json::parse(stats.summary_json());
    EXPECT_EQ(j["frames"], 2);
    // With two frames the median is the lower one, not their mean of 3.0.
    EXPECT_NEAR(j["median_ms"].get<double>(), 2.5, 0.03);
    EXPECT_NEAR(j["p99_ms"].get<double>(), 3.5, 0.04);
    EXPECT_DOUBLE_EQ(j["largest_ms"].get<double>(), 3.5);
    EXPECT_TRUE(j.contains("p95_ms"));
}

}  // namespace
}  // namespace kb

/*
 * Exercises a bounded line log from three sides: what a take hands out, what can still be found in
 * the ring, and what a sink is passed. Taking and keeping are separate, so a taken line stays
 * findable until newer lines push it out. Each test builds its own log, so nothing carries over
 * between tests.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kb {
namespace {

using Lines = std::vector<std::string>;

TEST(LogTest, TakeHandsOutEachLineOnceInOrder) {
    Log log(8);
    log.write("a");
    log.write("b");
    Log::Taken first = log.take();
    EXPECT_EQ(first.lines, (Lines{"a", "b"}));
    EXPECT_EQ(first.dropped, 0u);
    log.write("c");
    EXPECT_EQ(log.take().lines, (Lines{"c"}));
    EXPECT_TRUE(log.take().lines.empty());
    EXPECT_TRUE(log.contains("a"));
}

TEST(LogTest, TheRingKeepsTheNewestLinesAndCountsTheDroppedOnes) {
    struct Case {
        int before_take;  ///< lines written and taken first
        int written;      ///< lines written after that
        Lines kept;
        std::uint64_t dropped;
    };
    const Case cases[] = {
        {0, 3, {"0", "1", "2"}, 0}, {0, 4, {"1", "2", "3"}, 1}, {0, 10, {"7", "8", "9"}, 7},
        {2, 2, {"2", "3"}, 0},  // the ring holds older taken lines too; only untaken ones are handed out
        {2, 5, {"4", "5", "6"}, 2},
    };
    for (const Case& c : cases) {
        Log log(3);
        int n = 0;
        for (; n < c.before_take; ++n)
            log.write(std::to_string(n));
        log.take();
        // The number runs on from the first loop, so every line in a case has its own text.
        for (int i = 0; i < c.written; ++i, ++n)
            log.write(std::to_string(n));
        Log::Taken t = log.take();
        EXPECT_EQ(t.lines, c.kept) << c.before_take << " then " << c.written;
        EXPECT_EQ(t.dropped, c.dropped) << c.before_take << " then " << c.written;
        EXPECT_LE(log.all().size(), 3u);
    }
}

TEST(LogTest, ALongRunKeepsOnlyTheRingAndTheSinkSeesEveryLine) {
    Log log(100);
    std::uint64_t sunk = 0;
    log.set_sink([&](const std::string&) { ++sunk; });
    for (int i = 0; i < 100000; ++i)
        log.write("shot " + std::to_string(i));
    EXPECT_EQ(sunk, 100000u);
    EXPECT_EQ(log.all().size(), 100u);
    EXPECT_EQ(log.all().front(), "shot 99900");
    EXPECT_FALSE(log.contains("shot 0"));
    Log::Taken t = log.take();
    EXPECT_EQ(t.dropped, 99900u);
    EXPECT_EQ(t.lines.size(), 100u);
}

TEST(LogTest, ClearForgetsKeptAndUntakenLines) {
    Log log(2);
    for (const char* line : {"a", "b", "c"})
        log.write(line);
    // The ring of two has already lost "a" untaken, so clearing must reset the drop count as well
    // as the lines.
    log.clear();
    Log::Taken t = log.take();
    EXPECT_TRUE(t.lines.empty());
    EXPECT_EQ(t.dropped, 0u);
    EXPECT_TRUE(log.all().empty());
}

TEST(LogTest, WriteOnceWritesALineOnlyTheFirstTimeOnEachLog) {
    Log a, b;
    EXPECT_TRUE(a.write_once("tank: no session object (DontDestroy_manager)"));
    EXPECT_FALSE(a.write_once("tank: no session object (DontDestroy_manager)"));
    a.write("tank: no session object (DontDestroy_manager)");  // a plain write is not held back
    EXPECT_TRUE(a.write_once("eggs: no session object (DontDestroy_manager)"));
    EXPECT_TRUE(b.write_once("tank: no session object (DontDestroy_manager)")) << "each log keeps its own";
    // The refused second call left no line behind: the two equal lines come from the first call
    // and the plain write.
    EXPECT_EQ(std::vector<std::string>(a.all().begin(), a.all().end()),
              (std::vector<std::string>{"tank: no session object (DontDestroy_manager)",
                                        "tank: no session object (DontDestroy_manager)",
                                        "eggs: no session object (DontDestroy_manager)"}));
    EXPECT_EQ(b.all().size(), 1u);
}

TEST(LogTest, AWriteOnceLineStaysWrittenOnceAfterTheRingHasPushedItOut) {
    Log log(2);
    EXPECT_TRUE(log.write_once("bomber: no session object (DontDestroy_manager)"));
    log.write("a");
    log.write("b");
    EXPECT_FALSE(log.contains("bomber: no session object (DontDestroy_manager)"));
    EXPECT_FALSE(log.write_once("bomber: no session object (DontDestroy_manager)"));
}

}  // namespace
}  // namespace kb

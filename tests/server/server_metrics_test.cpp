// The metrics page as the text format wants it: cumulative buckets whose bounds include their own value,
// counts kept per script and status, and label values escaped.
#include "server_metrics.h"

#include <gtest/gtest.h>

#include <string>

namespace kb::server {
namespace {

// The newlines on both sides make this a match of a whole line, so a wanted count of 7 is not
// found in 70. A line at the very start of the page, with no newline before it, would not be
// found.
bool has_line(const std::string& page, const std::string& line) {
    return page.find("\n" + line + "\n") != std::string::npos;
}

TEST(ServerMetricsTest, BucketsAreCumulativeAndIncludeTheirBound) {
    ServerMetrics metrics;
    // The values sit on bounds and just past them. 0.0 and 0.0001 both count under 0.0001, giving
    // 2; 0.00011 first appears under 0.00025, giving 3. Nothing lies between 0.001 and 0.25, so
    // the count stays 4, and 60.0 is past 2.5 and shows only in +Inf.
    for (double seconds : {0.0, 0.0001, 0.00011, 0.001, 0.3, 2.5, 60.0})
        metrics.observe("files", 200, seconds);
    const std::string page = metrics.render({}, "1.2.3");
    struct Case {
        const char* bound;
        int count;
    };
    for (const Case& c : {Case{"0.0001", 2}, Case{"0.00025", 3}, Case{"0.001", 4}, Case{"0.25", 4},
                          Case{"0.5", 5}, Case{"2.5", 6}, Case{"+Inf", 7}}) {
        EXPECT_TRUE(has_line(page, std::string("kabloom_request_duration_seconds_bucket{le=\"") + c.bound +
                                       "\"} " + std::to_string(c.count)))
            << c.bound << "\n"
            << page;
    }
    EXPECT_TRUE(has_line(page, "kabloom_request_duration_seconds_count 7")) << page;
    // The sum is 0.0001 + 0.00011 + 0.001 + 0.3 + 2.5 + 60. It is searched for without its line
    // end, so more digits may follow.
    EXPECT_NE(page.find("kabloom_request_duration_seconds_sum 62.80121"), std::string::npos) << page;
}

TEST(ServerMetricsTest, CountsEachScriptAndStatusApartAndEscapesTheirNames) {
    ServerMetrics metrics;
    metrics.observe("a.php", 200, 0.001);
    metrics.observe("a.php", 200, 0.001);
    metrics.observe("a.php", 503, 0.001);
    // The name holds a quote, a backslash and a real newline, which must come out as two
    // characters each. A newline left as it is would cut the line in two, and the whole-line
    // search below would miss it.
    metrics.observe("odd \"name\\\n", 404, 0.001);
    ServerFigures figures;
    figures.connections_open = 7;
    figures.store_up = false;
    const std::string page = metrics.render(figures, "1.2.3");
    EXPECT_TRUE(has_line(page, "kabloom_requests_total{script=\"a.php\",status=\"200\"} 2")) << page;
    EXPECT_TRUE(has_line(page, "kabloom_requests_total{script=\"a.php\",status=\"503\"} 1")) << page;
    EXPECT_TRUE(has_line(page, "kabloom_requests_total{script=\"odd \\\"name\\\\\\n\",status=\"404\"} 1"))
        << page;
    EXPECT_TRUE(has_line(page, "kabloom_build_info{version=\"1.2.3\"} 1")) << page;
    EXPECT_TRUE(has_line(page, "kabloom_connections_open 7")) << page;
    EXPECT_TRUE(has_line(page, "kabloom_store_up 0")) << page;
}

}  // namespace
}  // namespace kb::server

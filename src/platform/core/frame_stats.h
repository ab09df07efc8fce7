#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

namespace kb {

/// The work each frame took, in milliseconds: the whole run as a histogram (fixed memory however long it
/// runs, quantiles within 1 %), and the last second's frames exactly (for an on-screen view).
class FrameStats {
  public:
    /// Adds one frame that took `ms` of work and ended at `now_seconds` on a steady clock.
    void add(double ms, double now_seconds);

    struct Summary {
        std::uint64_t frames = 0;
        double median = 0.0, p95 = 0.0, p99 = 0.0, largest = 0.0;  ///< milliseconds
    };
    /// The whole run so far; all zero before the first frame.
    Summary summary() const;

    struct Recent {
        double last = 0.0, median = 0.0, worst = 0.0;  ///< milliseconds
    };
    /// The latest frame, and the median and worst of the frames that ended within a second of it.
    Recent recent() const;

    /// The summary as one JSON object: {"frames", "median_ms", "p95_ms", "p99_ms", "largest_ms"}.
    std::string summary_json() const;

  private:
    /// Bins grow by 1 % from 0.01 ms; the last one also holds everything slower (over about 9 minutes).
    static constexpr std::size_t kBins = 1800;
    /// Frames remembered for `recent`, whatever the rate (a second at up to this many frames a second).
    static constexpr std::size_t kRecentFrames = 2000;
    static std::size_t bin_of(double ms);
    static double bin_value(std::size_t bin);
    double quantile(double q) const;

    std::array<std::uint32_t, kBins> bins_{};
    std::uint64_t frames_ = 0;
    double largest_ = 0.0;
    std::deque<std::pair<double, double>> recent_;  ///< (end time in seconds, ms)
};

}  // namespace kb

/*
 * Keeps frame work times in two forms: a histogram for the whole run and a queue of exact recent
 * times. Adding a frame feeds both; the run summary reads quantiles from the histogram, while the
 * recent view sorts out its figures on a copy of the queue.
 */
#include "platform/core/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/numeric.h"

namespace kb {

namespace {

constexpr double kSmallestMs = 0.01;
constexpr double kGrowth = 1.01;

}  // namespace

std::size_t FrameStats::bin_of(double ms) {
    // The negated test also sends NaN to bin 0, and keeps the logarithm below from going negative.
    if (!(ms > kSmallestMs))
        return 0;
    // For 1 ms this is ln(100) / ln(1.01), about 462.8, so bin 462, whose middle is about 0.997
    // ms.
    const double b = std::log(ms / kSmallestMs) / std::log(kGrowth);
    return std::min(kBins - 1, static_cast<std::size_t>(b));
}

double FrameStats::bin_value(std::size_t bin) {
    // The middle of the bin (geometrically), within half a per cent of any time in it.
    return kSmallestMs * std::pow(kGrowth, static_cast<double>(bin) + 0.5);
}

void FrameStats::add(double ms, double now_seconds) {
    ms = std::max(0.0, ms);
    ++bins_[bin_of(ms)];
    ++frames_;
    largest_ = std::max(largest_, ms);
    recent_.emplace_back(now_seconds, ms);
    while (recent_.size() > kRecentFrames || (!recent_.empty() && recent_.front().first < now_seconds - 1.0))
        recent_.pop_front();
}

double FrameStats::quantile(double q) const {
    // Nearest rank: the smallest time that at least q of the frames did not exceed.
    const auto rank = static_cast<std::uint64_t>(std::ceil(q * static_cast<double>(frames_)));
    std::uint64_t seen = 0;
    for (std::size_t b = 0; b < kBins; ++b) {
        seen += bins_[b];
        // A rank of at least 1 keeps q = 0 from stopping at an empty bin. The cap applies when the
        // bin's middle lies above the slowest frame, as with a lone 0 ms frame.
        if (seen >= std::max<std::uint64_t>(rank, 1))
            return std::min(bin_value(b), largest_);
    }
    return largest_;
}

FrameStats::Summary FrameStats::summary() const {
    Summary s;
    if (frames_ == 0)
        return s;
    s.frames = frames_;
    s.median = quantile(0.5);
    s.p95 = quantile(0.95);
    s.p99 = quantile(0.99);
    s.largest = largest_;
    return s;
}

FrameStats::Recent FrameStats::recent() const {
    Recent r;
    if (recent_.empty())
        return r;
    std::vector<double> ms;
    ms.reserve(recent_.size());
    for (const auto& [at, work] : recent_)
        ms.push_back(work);
    // Must be read before nth_element reorders the copy.
    r.last = ms.back();
    r.worst = *std::max_element(ms.begin(), ms.end());
    // An even count takes the lower middle: 4 times give index 1.
    const auto mid = ms.begin() + static_cast<std::ptrdiff_t>((ms.size() - 1) / 2);
    std::nth_element(ms.begin(), mid, ms.end());
    r.median = *mid;
    return r;
}

std::string FrameStats::summary_json() const {
    const Summary s = summary();
    auto ms = [](double v) { return format_short(std::round(v * 1000.0) / 1000.0); };
    return "{\"frames\": " + std::to_string(s.frames) + ", \"median_ms\": " + ms(s.median) +
           ", \"p95_ms\": " + ms(s.p95) + ", \"p99_ms\": " + ms(s.p99) +
           ", \"largest_ms\": " + ms(s.largest) + "}";
}

}  // namespace kb

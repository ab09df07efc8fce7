#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace kb::server {

/// The figures that are read from their sources when the operators scrape, beside the request counts.
struct ServerFigures {
    std::uint64_t connections_open = 0;
    std::uint64_t connections_cut = 0;      ///< closed by the connection guard for missing a deadline
    std::uint64_t connections_refused = 0;  ///< refused at once: a client's or the server's connection limit
    std::uint64_t requests_held = 0;        ///< reads held until their file changes
    bool store_up = true;                   ///< the battle store answered the census
    std::uint64_t battles_live = 0;
    std::uint64_t battles_held = 0;  ///< battles counted against the store's budget
    std::uint64_t players_waiting = 0;
    std::uint64_t store_errors = 0;       ///< store operations that found the store out of reach
    std::uint64_t store_round_trips = 0;  ///< round trips to Redis (0 with the store in memory)
};

/// The public listener's request counts by script and status and its latency histogram, kept as requests are
/// answered, and the whole set written in the Prometheus text format (version 0.0.4).
class ServerMetrics {
  public:
    /// Upper bounds of the latency buckets, in seconds: from a file answered out of memory to a script
    /// that waited on a slow store.
    static constexpr std::array<double, 14> kLatencyBuckets = {
        0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1.0, 2.5};

    ServerMetrics() = default;
    ServerMetrics(const ServerMetrics&) = delete;
    ServerMetrics& operator=(const ServerMetrics&) = delete;

    /// One answered request: its script (a bounded set of names the server chooses), its status and the
    /// seconds from its arrival to its answer. Safe from any number of threads.
    void observe(std::string_view script, int status, double seconds);

    /// Every figure as a Prometheus text page; `version` goes into the build-information line.
    std::string render(const ServerFigures& figures, std::string_view version) const;

  private:
    using Counter = std::unique_ptr<std::atomic<std::uint64_t>>;

    mutable std::shared_mutex mutex_;  ///< guards the maps; the counters themselves are atomic
    std::map<std::string, std::map<int, Counter>, std::less<>> requests_;  ///< by script, then status
    std::array<std::atomic<std::uint64_t>, kLatencyBuckets.size() + 1> buckets_{};  ///< last one: above all
    std::atomic<std::uint64_t> latency_nanos_{0};
};

}  // namespace kb::server

/*
 * Counts answered requests by script and status, sorts their durations into buckets and writes
 * everything as one Prometheus text page. `observe` finds its counter under a shared lock and
 * takes the exclusive lock only for a pair of script and status it has not met before; the
 * counting itself is atomic and needs no lock. `render` reads the same counters while requests go
 * on, so a page is not a snapshot of one instant, and adds the figures its caller has gathered.
 */
#include "server_metrics.h"

#include <charconv>
#include <mutex>

namespace kb::server {

namespace {

/// A label value with the three characters the text format escapes.
std::string label_value(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Label values stand between quotes on a single line, so a raw quote or line break would
        // end the value early: a"b must go out as a\"b.
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

/// The shortest plain decimal that reads back as the same double ("0.00025", not "0.00025000000000000001"
/// or "2.5e-04").
std::string number(double value) {
    // Fixed notation can need 309 digits before the point for the largest doubles and well over
    // 300 after it for the smallest, so the buffer is far longer than usual figures need.
    char text[400];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return error == std::errc{} ? std::string(text, end) : "NaN";
}

// `help` is written unescaped, so it must hold no line break or backslash.
void header(std::string& out, const char* name, const char* type, const char* help) {
    out.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

void sample(std::string& out, const char* name, std::uint64_t value) {
    out.append(name).append(" ").append(std::to_string(value)).append("\n");
}

/// A figure without labels: its help, its type and its one sample.
void single(std::string& out, const char* name, const char* type, const char* help, std::uint64_t value) {
    header(out, name, type, help);
    sample(out, name, value);
}

}  // namespace

void ServerMetrics::observe(std::string_view script, int status, double seconds) {
    std::atomic<std::uint64_t>* counter = nullptr;
    {
        // Requests for known pairs share this lock and do not wait for each other.
        std::shared_lock lock(mutex_);
        if (auto by_script = requests_.find(script); by_script != requests_.end()) {
            if (auto it = by_script->second.find(status); it != by_script->second.end())
                counter = it->second.get();
        }
    }
    if (!counter) {
        // The shared lock was released in between, so another thread may have added the same pair
        // by now; both levels are looked up again instead of being assumed missing.
        std::unique_lock lock(mutex_);
        auto by_script = requests_.find(script);
        if (by_script == requests_.end())
            by_script = requests_.emplace(std::string(script), std::map<int, Counter>{}).first;
        Counter& slot = by_script->second[status];
        // `operator[]` leaves a null pointer for a status it has just added, and only then is a
        // counter made; replacing an existing one would lose its count.
        if (!slot)
            slot = std::make_unique<std::atomic<std::uint64_t>>(0);
        // The pointer stays good after the lock is released: each counter has its own heap
        // allocation, which later insertions into the maps do not move.
        counter = slot.get();
    }
    counter->fetch_add(1, std::memory_order_relaxed);

    std::size_t bucket = 0;
    // Upper bounds are inclusive: 0.0025 s stops at index 4, 0.003 s at index 5, and 3 s passes
    // all 14 bounds and lands in the extra bucket at index 14.
    while (bucket < kLatencyBuckets.size() && seconds > kLatencyBuckets[bucket])
        ++bucket;
    buckets_[bucket].fetch_add(1, std::memory_order_relaxed);
    // A negative duration counts as 0, since converting a negative double to an unsigned integer
    // is undefined.
    const double nanos = seconds > 0 ? seconds * 1e9 : 0.0;
    latency_nanos_.fetch_add(static_cast<std::uint64_t>(nanos), std::memory_order_relaxed);
}

std::string ServerMetrics::render(const ServerFigures& figures, std::string_view version) const {
    std::string out;
    header(out, "kabloom_build_info", "gauge", "The server's version; always 1.");
    out.append("kabloom_build_info{version=\"").append(label_value(version)).append("\"} 1\n");

    header(out, "kabloom_requests_total", "counter", "Requests answered, by script and status.");
    {
        // A shared lock is enough: it keeps the maps from changing during the walk, and the
        // counters are only loaded.
        std::shared_lock lock(mutex_);
        for (const auto& [script, by_status] : requests_) {
            for (const auto& [status, counter] : by_status) {
                out.append("kabloom_requests_total{script=\"")
                    .append(label_value(script))
                    .append("\",status=\"")
                    .append(std::to_string(status))
                    .append("\"} ")
                    .append(std::to_string(counter->load(std::memory_order_relaxed)))
                    .append("\n");
            }
        }
    }

    header(out, "kabloom_request_duration_seconds", "histogram",
           "Time from a request's arrival to its answer.");
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < buckets_.size(); ++i) {
        // Buckets are stored separately but published as running totals: stored counts 3, 2, 1 are
        // written as 3, 5, 6.
        cumulative += buckets_[i].load(std::memory_order_relaxed);
        const std::string bound = i < kLatencyBuckets.size() ? number(kLatencyBuckets[i]) : "+Inf";
        out.append("kabloom_request_duration_seconds_bucket{le=\"")
            .append(bound)
            .append("\"} ")
            .append(std::to_string(cumulative))
            .append("\n");
    }
    out.append("kabloom_request_duration_seconds_sum ")
        .append(number(static_cast<double>(latency_nanos_.load(std::memory_order_relaxed)) / 1e9))
        .append("\n");
    // The count is the total just summed and not a counter of its own, so it equals the "+Inf"
    // bucket even when requests are observed during the scrape.
    sample(out, "kabloom_request_duration_seconds_count", cumulative);

    single(out, "kabloom_connections_open", "gauge", "Connections open on the public listener.",
           figures.connections_open);
    single(out, "kabloom_connections_cut_total", "counter",
           "Connections the guard closed for missing their header or body deadline.",
           figures.connections_cut);
    single(out, "kabloom_connections_refused_total", "counter",
           "Connections refused at once for a client's or the server's connection limit.",
           figures.connections_refused);
    single(out, "kabloom_requests_held", "gauge", "Battle reads held now until their file changes.",
           figures.requests_held);
    single(out, "kabloom_store_up", "gauge", "1 when the battle store answered this scrape, else 0.",
           figures.store_up ? 1 : 0);
    single(out, "kabloom_battles_live", "gauge", "Battles whose files were touched in the last 30 seconds.",
           figures.battles_live);
    single(out, "kabloom_battles_held", "gauge",
           "Battles the store holds now, counted against --max-battles.", figures.battles_held);
    single(out, "kabloom_players_waiting", "gauge", "Battle slots in which a player waits for a partner.",
           figures.players_waiting);
    single(out, "kabloom_store_errors_total", "counter",
           "Battle store operations that found the store out of reach.", figures.store_errors);
    single(out, "kabloom_redis_round_trips_total", "counter",
           "Round trips to Redis (each carries a batch of pipelined commands).", figures.store_round_trips);
    return out;
}

}  // namespace kb::server

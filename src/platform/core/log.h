#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kb {

/// The diagnostic log. Lines are never shown to the player; tests and the headless driver read them back.
/// Only the most recent lines are kept (a ring of `capacity` lines), so a long run's memory stays flat.
class Log {
  public:
    static constexpr std::size_t kDefaultCapacity = 4096;

    /// Lines handed out by `take`.
    struct Taken {
        std::vector<std::string> lines;  ///< oldest first
        std::uint64_t dropped = 0;       ///< lines written since the last `take` that the ring no longer held
    };

    /// A log keeping at most `capacity` recent lines (at least one).
    explicit Log(std::size_t capacity = kDefaultCapacity);

    /// Appends one line (dropping the oldest when the ring is full) and passes it to the sink, if any.
    void write(std::string_view line);

    /// Writes `line` the first time it is asked for on this log and never again: for a missing piece that
    /// code meets every frame. True when it wrote.
    bool write_once(std::string_view line);

    /// Lines written since the last call to `take` that the ring still holds, oldest first, and how many
    /// others were dropped before they could be taken; the next call starts after them.
    Taken take();

    /// The recent lines the ring holds, oldest first (kept until `clear` or pushed out by newer ones).
    const std::deque<std::string>& all() const { return recent_; }

    /// True when some line the ring holds equals `line` exactly.
    bool contains(std::string_view line) const;

    void clear();

    std::size_t capacity() const { return capacity_; }

    /// Also sends each line somewhere else (stderr in the desktop program); empty to stop.
    void set_sink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

  private:
    std::size_t capacity_;
    std::deque<std::string> recent_;
    /// Lines written since the last `take`, whether or not the ring still holds them.
    std::uint64_t untaken_ = 0;
    /// Lines `write_once` has written (never pushed out, so each is written once for good).
    std::unordered_set<std::string> written_once_;
    std::function<void(const std::string&)> sink_;
};

}  // namespace kb

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kb {

/// The diagnostic log. Lines are never shown to the player; tests and the headless driver read them back.
class Log {
  public:
    /// Appends one line and passes it to the sink, if any.
    void write(std::string_view line);

    /// Writes `line` the first time it is asked for on this log and never again: for a missing piece that
    /// code meets every frame. True when it wrote.
    bool write_once(std::string_view line);

    /// Lines written since the last call to `take`, oldest first; clears them.
    std::vector<std::string> take();

    /// Every line written so far (kept until `clear`).
    const std::vector<std::string>& all() const { return all_; }

    /// True when some line so far equals `line` exactly.
    bool contains(std::string_view line) const;

    void clear();

    /// Also sends each line somewhere else (stderr in the desktop program); empty to stop.
    void set_sink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

  private:
    std::vector<std::string> all_;
    std::size_t taken_ = 0;
    std::unordered_set<std::string> written_once_;
    std::function<void(const std::string&)> sink_;
};

}  // namespace kb

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace kb::server {

/// Receives a store's rare lines for the operator; empty: standard error.
using StoreLog = std::function<void(const std::string&)>;

/// The line a store writes while its budget refuses work: at most one a minute, however many requests are
/// refused, so a flood of them cannot flood the log too.
class FullLog {
  public:
    /// Seconds between two lines: one this often is enough to be seen.
    static constexpr std::int64_t kSeconds = 60;

    explicit FullLog(StoreLog log = {}) : log_(std::move(log)) {}

    /// Writes `line()` unless a line was written less than `kSeconds` ago; `line` is only called when it is
    /// written. Safe from any thread.
    void note(const std::function<std::string()>& line);

  private:
    static constexpr std::int64_t kNever = INT64_MIN;
    StoreLog log_;
    std::atomic<std::int64_t> written_at_{kNever};  ///< steady-clock seconds of the last line
};

}  // namespace kb::server

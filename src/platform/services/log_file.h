#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace kb {

/// A file the diagnostic log's lines are appended to, one a line, kept small: when the next line would take
/// it past `max_bytes`, the file is renamed to `PATH.1` (replacing the older one there) and a new file is
/// begun, so at most two files of about `max_bytes` each are ever kept. A file that cannot be opened or
/// written is skipped without a word (the log ring still holds the lines).
class LogFile {
  public:
    /// The size at which the file is rotated: a mebibyte holds a long evening's diagnostics.
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
    /// A longer line is cut to this many bytes (a line is a diagnostic, not a data dump).
    static constexpr std::size_t kMaxLineBytes = 4096;

    /// Opens `path` for appending (creating it when missing).
    explicit LogFile(std::string path, std::size_t max_bytes = kMaxBytes);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    /// Appends `line` and a line break, rotating first when it would not fit; flushed at once, so the
    /// file holds every line written before a crash.
    void write(std::string_view line);

    const std::string& path() const { return path_; }
    /// The older file's path.
    std::string older_path() const { return path_ + ".1"; }

  private:
    void open(const char* mode);

    std::string path_;
    std::size_t max_bytes_;
    std::FILE* file_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace kb

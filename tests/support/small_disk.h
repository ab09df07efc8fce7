#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace kb::test {

/// Runs `body` in a child process that sees a fresh tmpfs of `bytes` mounted on `folder` (in a mount
/// namespace of its own, so nothing outside the child sees it), as a data folder on a small or full disk:
///
///     auto seen = kb::test::on_small_disk(dir.file("data"), 64 * 1024, [&](kb::test::SmallDisk& disk) {
///         ...;                          // work in the folder
///         disk.set_read_only(true);     // the folder turns read-only
///         return std::string("what the parent checks");
///     });
///
/// The text `body` returns, or nothing when this machine cannot mount one (no namespaces: skip the test)
/// or the child failed.
class SmallDisk {
  public:
    explicit SmallDisk(std::string folder) : folder_(std::move(folder)) {}
    const std::string& folder() const { return folder_; }
    /// Remounts the folder read-only, or writable again; false when it cannot.
    bool set_read_only(bool read_only);
    /// Writes a file `name` in the folder until the disk is full; its path.
    std::string fill(const std::string& name);

  private:
    std::string folder_;
};

/// The outcome of `on_small_disk`.
struct SmallDiskRun {
    bool mounted = false;             ///< false: this machine cannot mount one; the test should skip
    std::optional<std::string> said;  ///< what `body` returned; nothing when the child failed
};

SmallDiskRun on_small_disk(const std::string& folder, std::size_t bytes,
                           const std::function<std::string(SmallDisk&)>& body);

}  // namespace kb::test

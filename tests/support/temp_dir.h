#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kb::test {

/// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder, without a trailing "/".
    const std::string& path() const { return path_; }
    /// `path()` + "/" + `name`.
    std::string file(std::string_view name) const;
    /// Writes `bytes` to `name` inside the folder (making folders on the way); returns the full path.
    std::string write(std::string_view name, std::string_view bytes) const;

  private:
    std::string path_;
};

/// The whole file at `path` (empty when it cannot be read), and the same split into lines without their
/// line breaks.
std::string file_text(const std::string& path);
std::vector<std::string> file_lines(const std::string& path);

}  // namespace kb::test

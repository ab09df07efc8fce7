#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kb {

/// The application's private data folder and its data folder, with the few file operations the games use.
class FileStorage {
  public:
    /// Creates both folders when missing.
    FileStorage(std::string private_folder, std::string data_folder);

    /// Path of the private data folder (preferences, cached files), without a trailing "/".
    const std::string& private_folder() const { return private_folder_; }
    /// Path of the data folder (screenshots), without a trailing "/".
    const std::string& data_folder() const { return data_folder_; }

    bool exists(const std::string& path) const;
    /// Replaces the whole file atomically (temporary file, then rename). False on failure.
    bool write_all(const std::string& path, std::string_view bytes) const;
    /// The whole file, or nothing when it cannot be read.
    std::optional<std::string> read_all(const std::string& path) const;
    /// The file:// address of a path.
    static std::string file_url(const std::string& path);

  private:
    std::string private_folder_;
    std::string data_folder_;
};

}  // namespace kb

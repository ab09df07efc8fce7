#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

class Log;

/// The key-value preference store: typed integer, real and text values by key in one SQLite file. A key
/// never written, or last written with another type, reads as the default the caller names (0, 0.0 or
/// empty text unless given), and so does a stored number that does not fit the type read (a file edited
/// elsewhere). Every set is durable when it returns.
class Preferences {
  public:
    /// Opens (or creates) the store at `path`. A file that cannot be opened is logged and replaced by a
    /// working store (a fresh file, or memory when the folder is unwritable).
    Preferences(std::string path, Log& log);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    int get_int(std::string_view key, int fallback = 0);
    float get_real(std::string_view key, float fallback = 0.0f);
    std::string get_text(std::string_view key, std::string fallback = {});
    void set_int(std::string_view key, int value);
    void set_real(std::string_view key, float value);
    void set_text(std::string_view key, std::string_view value);
    bool has_key(std::string_view key);
    void delete_key(std::string_view key);

    /// The stored type of a key: "int", "real", "text", or "" when absent.
    std::string type_of(std::string_view key);
    /// Every stored key, in byte order.
    std::vector<std::string> keys();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kb

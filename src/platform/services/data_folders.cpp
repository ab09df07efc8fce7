/*
 * Finds folders by looking at the machine anew at each call, with no state kept: the bundled
 * folder is the first candidate that holds a marker file, while the per-user one is worked out
 * from the environment without being created or checked.
 */
#include "platform/services/data_folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kb {

namespace {

/// A folder counts as the bundled data when it holds the remote switch file.
bool is_data_folder(const std::filesystem::path& folder) {
    // The error code makes a missing or unreadable folder answer false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(folder / "kabloom-mode-and-1-6-5.txt", ec);
}

}  // namespace

std::string bundled_data_folder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path dir = exe.parent_path();
        for (const auto& candidate : {dir / "data", dir / KABLOOM_INSTALLED_DATA_DIR}) {
            if (is_data_folder(candidate))
                return std::filesystem::weakly_canonical(candidate, ec).string();
        }
    }
    return KABLOOM_SOURCE_DATA_DIR;
}

std::string user_data_folder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative or empty value is passed over like an unset one.
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/kabloom";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share/kabloom";
    std::error_code ec;
    return (std::filesystem::current_path(ec) / "kabloom-data").string();
}

}  // namespace kb

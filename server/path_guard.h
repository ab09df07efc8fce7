#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kb::server {

/// The outcome of checking a requested path: a relative path inside the root, or the status to refuse it
/// with (400 for a malformed or traversing spelling, 404 for anything that does not name a served file).
struct PathCheck {
    int status = 200;
    std::string relative;  ///< "A_armorix/3.txt"; set when `status` is 200
    bool ok() const { return status == 200; }
};

/// Checks the path of a request target exactly as it came on the wire (percent-encoded, no query).
/// Refused: no leading "/", bad percent escapes, encoded "/" or "\", a literal "\", NUL and control
/// characters (400); "." and ".." segments (400); segments starting with "." (hidden files, 404).
PathCheck check_request_path(std::string_view raw_path);

/// Resolves a checked relative path under `canonical_root` (made with `canonical_root_of`), following
/// symbolic links; a target outside the root, missing, or not a regular file gives nothing.
std::optional<std::string> resolve_under_root(const std::string& canonical_root, const std::string& relative);

/// Opens a checked relative path under the root read-only and returns the descriptor (the caller closes
/// it), or -1 when it is missing, not a regular file, or would leave the root. `root_fd` is the root folder
/// opened with `O_PATH | O_DIRECTORY`, `canonical_root` its canonical form. The kernel resolves the path
/// beneath the root in one step, so no link can be swapped between the check and the open; a path through
/// an absolute link that stays inside the root takes the slower way of `resolve_under_root`.
int open_under_root(int root_fd, const std::string& canonical_root, const std::string& relative);

/// The canonical form of a root folder, or nothing when it is not an existing folder.
std::optional<std::string> canonical_root_of(const std::string& root);

/// Decodes an application/x-www-form-urlencoded component ("+" is a space); a bad escape stays literal.
std::string form_decode(std::string_view text);

}  // namespace kb::server

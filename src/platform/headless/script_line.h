#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kb::headless {

/// A malformed command or a missing named object: the driver prints the reason and exits with 2.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// A wait command whose time ran out: the driver prints the reason and exits with 3.
class ScriptTimeout : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Splits one script line into words. Words are separated by blanks; a double-quoted text is part of a
/// word and may hold blanks and "#", with `\n` a line break, `\"` a quote and `\\` a backslash; a "#"
/// outside quotes starts a comment. Throws ScriptError for an unterminated quote.
std::vector<std::string> split_script_line(std::string_view line);

}  // namespace kb::headless

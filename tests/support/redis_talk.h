#pragma once

#include <string>

namespace kb::test {

/// The full path of `program` in a folder of the PATH; empty when it is in none.
std::string find_on_path(const std::string& program);

/// Connects `fd` (a fresh stream socket) to `address` (of `size` bytes), sends `command` in Redis's inline
/// form and returns the start of the reply (empty when nothing came back); closes `fd`.
std::string ask_over(int fd, const void* address, unsigned size, const std::string& command);

}  // namespace kb::test

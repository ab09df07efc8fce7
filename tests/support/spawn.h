#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kb::test {

/// A started program and the read end of the pipe its standard output goes to.
struct SpawnedProgram {
    pid_t pid = -1;
    int output = -1;  ///< close-on-exec, so programs started later do not hold it open
};

/// Starts `args` (the program's path first) with the caller's environment and its standard output into a
/// pipe; throws when it cannot start. The caller reads `output`, closes it and waits for `pid`.
SpawnedProgram spawn_with_output(const std::vector<std::string>& args);

}  // namespace kb::test

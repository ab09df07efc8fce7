/*
 * Runs a program as a child process whose standard output feeds a pipe, and hands its pid and the
 * pipe's read end to the caller.
 */
#include "support/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace kb::test {

SpawnedProgram spawn_with_output(const std::vector<std::string>& args) {
    int fds[2];
    // Both ends are close-on-exec; the copy that dup2 makes on the child's standard output is not,
    // so only that one survives into the program.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    SpawnedProgram started;
    const int rc = ::posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // posix_spawn returns its error code instead of setting errno.
    if (rc != 0) {
        ::close(fds[0]);
        throw std::runtime_error("cannot start " + args.front());
    }
    started.output = fds[0];
    return started;
}

}  // namespace kb::test

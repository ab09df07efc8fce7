/*
 * Gives a test a small tmpfs that only a forked child sees. The body runs in that child, so
 * changes it makes to variables never reach the parent; only its returned text does, through a
 * pipe. The exit status tells the parent the rest: kCannotMount for no mount, 0 for a complete
 * report, anything else for a failure.
 */
#include "support/small_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace kb::test {

namespace {

/// The child's exit status when it could not set up its mount.
constexpr int kCannotMount = 77;
/// Longest text a child reports: far more than a test's observations.
constexpr std::size_t kMaxReportBytes = 1 << 20;

bool private_mounts() {
    if (::unshare(CLONE_NEWNS) == 0)
        return true;
    // Without the right to mount, a user namespace gives it within the child.
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
}

}  // namespace

bool SmallDisk::set_read_only(bool read_only) {
    // The kernel refuses to turn a mount read-only while a file on it is open for writing, so
    // close such files first.
    unsigned long flags = MS_REMOUNT | (read_only ? MS_RDONLY : 0);
    return ::mount(nullptr, folder_.c_str(), nullptr, flags, nullptr) == 0;
}

std::string SmallDisk::fill(const std::string& name) {
    const std::string path = folder_ + "/" + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return path;
    // A disk of 64 KiB takes at most 16 of these blocks. The file stays in place, which keeps the
    // disk full.
    static const char block[4096] = {};
    // Bounded by the disk: the first short or failed write is the full disk.
    while (::write(fd, block, sizeof block) == static_cast<ssize_t>(sizeof block)) {
    }
    ::close(fd);
    return path;
}

SmallDiskRun on_small_disk(const std::string& folder, std::size_t bytes,
                           const std::function<std::string(SmallDisk&)>& body) {
    SmallDiskRun run;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    int fds[2];
    // A failed pipe or fork also leaves mounted false, so the test skips as if no mount were
    // possible.
    if (::pipe(fds) != 0)
        return run;
    pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (child == 0) {
        ::close(fds[0]);
        const std::string size = "size=" + std::to_string(bytes);
        // Mounts are made private before the tmpfs is added; where "/" is shared, the new mount
        // could otherwise spread outside the child.
        if (!private_mounts() || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0)
            ::_exit(kCannotMount);
        SmallDisk disk(folder);
        const std::string said = body(disk);
        std::size_t sent = 0;
        while (sent < said.size()) {
            ssize_t n = ::write(fds[1], said.data() + sent, said.size() - sent);
            // _exit skips the exit handlers and unflushed stdio buffers copied from the parent,
            // which would otherwise take effect twice.
            if (n <= 0)
                ::_exit(1);
            sent += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string said;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Past the limit the loop still reads but drops the bytes, so the child does not block on
        // a full pipe. The size is checked before appending, so the text can pass the limit by
        // less than one buffer.
        if (said.size() < kMaxReportBytes)
            said.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotMount)
        return run;
    // A child killed by a signal also lands here: mounted is true and said stays empty, which sets
    // a failure apart from a skip.
    run.mounted = true;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        run.said = said;
    return run;
}

}  // namespace kb::test

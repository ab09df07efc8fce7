/*
 * Looks a program up along PATH, and carries out one command and reply on a socket that the caller
 * made but this code closes.
 */
#include "support/redis_talk.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace kb::test {

std::string find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // The test is <= so that an empty last entry counts: for "/bin:" start becomes 5, the string's
    // length, and the empty folder is then read as ".".
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        std::string folder =
            folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

std::string ask_over(int fd, const void* address, unsigned size, const std::string& command) {
    std::string reply;
    if (::connect(fd, static_cast<const sockaddr*>(address), size) == 0) {
        std::string line = command + "\r\n";
        // MSG_NOSIGNAL turns a peer that has hung up into a failed send; a SIGPIPE would end the
        // test program.
        if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
            char buffer[256];
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0)
                reply.assign(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return reply;
}

}  // namespace kb::test

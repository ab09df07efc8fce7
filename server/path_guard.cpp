/*
 * Turns a requested path into an open file in two stages. check_request_path works on the text
 * alone, decoding it and rebuilding a plain relative path; open_under_root then lets the file
 * system decide whether that path stays beneath the root and names a regular file, with
 * resolve_under_root as its slower fallback. The root must first go through canonical_root_of,
 * because the fallback compares path strings. form_decode stands apart and accepts malformed
 * input.
 */
#include "path_guard.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace kb::server {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

PathCheck check_request_path(std::string_view raw) {
    PathCheck bad{400, {}};
    if (raw.empty() || raw.front() != '/')
        return bad;

    std::string relative;
    std::string segment;
    auto end_segment = [&]() -> int {
        if (segment.empty())
            return 200;  // "//" collapses
        // Segments are tested after decoding, so "%2e%2e" is refused just like "..". This test
        // precedes the next one, which would give both spellings 404 instead of 400.
        if (segment == "." || segment == "..")
            return 400;
        if (segment.front() == '.')
            return 404;
        if (!relative.empty())
            relative += '/';
        relative += segment;
        segment.clear();
        return 200;
    };

    // Starts after the leading slash. Empty segments vanish, so "/a//b/" ends as "a/b".
    for (std::size_t i = 1; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '/') {
            if (int status = end_segment(); status != 200)
                return {status, {}};
            continue;
        }
        bool encoded = false;
        if (c == '%') {
            if (i + 2 >= raw.size())
                return bad;
            int hi = hex_value(raw[i + 1]);
            int lo = hex_value(raw[i + 2]);
            if (hi < 0 || lo < 0)
                return bad;
            // "%41" gives 4 * 16 + 1 = 65, "A". The result is not decoded again: "%2541" stays the
            // text "%41".
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
            encoded = true;
        }
        // An encoded separator would let a segment hide a path; no served file has one in its name.
        if (encoded && c == '/')
            return bad;
        if (c == '\\')
            return bad;
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters, refusing UTF-8 names.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return bad;
        segment += c;
    }
    if (int status = end_segment(); status != 200)
        return {status, {}};
    if (relative.empty())
        return {404, {}};
    return {200, relative};
}

std::optional<std::string> canonical_root_of(const std::string& root) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::canonical(root, ec);
    if (ec || !std::filesystem::is_directory(canonical, ec))
        return std::nullopt;
    return canonical.string();
}

std::optional<std::string> resolve_under_root(const std::string& canonical_root,
                                              const std::string& relative) {
    std::error_code ec;
    std::filesystem::path target =
        std::filesystem::canonical(std::filesystem::path(canonical_root) / relative, ec);
    if (ec)
        return std::nullopt;
    std::string resolved = target.string();
    // Symbolic links are followed, but only to places inside the root.
    std::string prefix = canonical_root.back() == '/' ? canonical_root : canonical_root + "/";
    // The trailing slash in `prefix` matters: without it the root "/srv/www" would also accept
    // "/srv/www2/a". The size test refuses the root itself.
    if (resolved.size() <= prefix.size() || resolved.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    if (!std::filesystem::is_regular_file(target, ec))
        return std::nullopt;
    return resolved;
}

int open_under_root(int root_fd, const std::string& canonical_root, const std::string& relative) {
    open_how how{};
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the file type is known
    // only after the open.
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd = static_cast<int>(::syscall(SYS_openat2, root_fd, relative.c_str(), &how, sizeof how));
    if (fd < 0) {
        // EXDEV: the path went through an absolute link or tried to leave; the slow way tells which.
        // ENOSYS, EPERM: an older kernel or a sandbox without openat2.
        if (errno != EXDEV && errno != ENOSYS && errno != EPERM)
            return -1;
        auto resolved = resolve_under_root(canonical_root, relative);
        if (!resolved)
            return -1;
        fd = ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return -1;
    }
    struct stat info {};
    // Asks the open descriptor, not the name, so the answer is about the very file that will be
    // read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string form_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
                   hex_value(text[i + 2]) >= 0) {
            // Decoded characters are not looked at again, so "a%2Bb" becomes "a+b" and not "a b";
            // "50%" stays as it is.
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace kb::server

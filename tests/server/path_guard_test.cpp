/*
 * Checks how a raw request path becomes a file the server may hand out. Raw paths are first judged
 * as text, giving a status and a cleaned relative path. A temporary tree with links leading in and
 * out of the root then shows which relative paths resolve and open. Decoding of form text is
 * checked separately, because it is more lenient than path decoding.
 */
#include "path_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace kb::server {
namespace {

struct PathCase {
    const char* raw;
    int status;
    const char* relative;
};

// Doubled slashes collapse and escapes are decoded before the dot rules apply. "/%2e%2e/x" becomes
// "..", which is refused with 400, while "/%2e%2e%2e" becomes "...", a name that merely starts
// with a dot and gets 404 like ".hidden".
const PathCase kPathCases[] = {
    {"/A_armorix/0_level.txt", 200, "A_armorix/0_level.txt"},
    {"/kabloom-mode-and-1-6-5.txt", 200, "kabloom-mode-and-1-6-5.txt"},
    {"//A_armorix//3.txt", 200, "A_armorix/3.txt"},
    {"/A_armorix/%33.txt", 200, "A_armorix/3.txt"},
    {"/a%20b", 200, "a b"},
    {"/", 404, ""},
    {"", 400, ""},
    {"A_armorix/0_level.txt", 400, ""},
    {"/../x", 400, ""},
    {"/a/./b", 400, ""},
    {"/a/..", 400, ""},
    {"/%2e%2e/x", 400, ""},
    {"/a%2fb", 400, ""},
    {"/a%2Fb", 400, ""},
    {"/a%5cb", 400, ""},
    {"/a\\b", 400, ""},
    {"/a%00b", 400, ""},
    {"/a%0ab", 400, ""},
    {"/a%", 400, ""},
    {"/a%4", 400, ""},
    {"/a%zz", 400, ""},
    {"/.hidden", 404, ""},
    {"/a/.git/config", 404, ""},
    {"/%2e%2e%2e", 404, ""},
};

TEST(PathGuardTest, ChecksRequestPathsAsSentOnTheWire) {
    for (const PathCase& c : kPathCases) {
        PathCheck check = check_request_path(c.raw);
        EXPECT_EQ(check.status, c.status) << c.raw;
        EXPECT_EQ(check.relative, c.relative) << c.raw;
    }
}

TEST(PathGuardTest, ResolvesAndOpensOnlyRegularFilesInsideTheRoot) {
    test::TempDir dir;
    dir.write("root/A_armorix/0_level.txt", "35-20");
    dir.write("root/inner.txt", "inner");
    dir.write("secret.txt", "secret");
    // The folder name begins with "root", so a plain prefix comparison of path strings would take
    // its files for files inside the root.
    dir.write("root-sibling/x.txt", "x");
    namespace fs = std::filesystem;
    fs::create_symlink(dir.file("secret.txt"), dir.file("root/out.txt"));
    // A relative target counts from the folder holding the link, so this one climbs from root to
    // the secret beside it.
    fs::create_symlink("../secret.txt", dir.file("root/relative_out.txt"));
    fs::create_symlink(dir.path(), dir.file("root/up"));
    fs::create_symlink(dir.file("root-sibling"), dir.file("root/sibling"));
    fs::create_symlink(dir.file("root/inner.txt"), dir.file("root/alias.txt"));
    fs::create_symlink("inner.txt", dir.file("root/relative_alias.txt"));
    fs::create_symlink("/proc/self/root/etc/hostname", dir.file("root/magic.txt"));

    auto root = canonical_root_of(dir.file("root"));
    ASSERT_TRUE(root);
    // O_PATH yields a descriptor that only marks the folder's place; file contents cannot be read
    // through it.
    int root_fd = ::open(root->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(root_fd, 0);
    struct Case {
        const char* relative;
        const char* content;  ///< null: refused
        const char* why;
    };
    const Case cases[] = {
        {"A_armorix/0_level.txt", "35-20", "a file in a folder"},
        {"alias.txt", "inner", "an absolute link that stays inside is followed"},
        {"relative_alias.txt", "inner", "a relative link that stays inside is followed"},
        {"out.txt", nullptr, "an absolute link out"},
        {"relative_out.txt", nullptr, "a relative link out"},
        {"up/secret.txt", nullptr, "a folder link out"},
        {"sibling/x.txt", nullptr, "a sibling sharing the root's name prefix"},
        {"magic.txt", nullptr, "a link through /proc"},
        {"A_armorix", nullptr, "a folder is not served"},
        {"missing.txt", nullptr, "a missing file"},
    };
    for (const Case& c : cases) {
        // The resolver and the opener must agree on each row, so both are held to the same
        // expectation.
        EXPECT_EQ(resolve_under_root(*root, c.relative).has_value(), c.content != nullptr) << c.why;
        int fd = open_under_root(root_fd, *root, c.relative);
        EXPECT_EQ(fd >= 0, c.content != nullptr) << c.why;
        if (fd >= 0) {
            char buffer[64] = {};
            ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
            // A failed read returns -1; clamping it to 0 keeps the cast from turning it into a
            // huge length.
            EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), c.content)
                << c.why;
            ::close(fd);
        }
    }
    ::close(root_fd);
    EXPECT_FALSE(canonical_root_of(dir.file("nowhere")));
}

TEST(PathGuardTest, FormDecodingKeepsSeparatorsAndLineBreaks) {
    EXPECT_EQ(form_decode("a%2Bb%23c%0Ad+e"), "a+b#c\nd e");
    // Broken escapes stay as typed here, whereas check_request_path answers 400 for "/a%" and
    // "/a%zz".
    EXPECT_EQ(form_decode("50%"), "50%");
    EXPECT_EQ(form_decode("%zz%4"), "%zz%4");
}

}  // namespace
}  // namespace kb::server

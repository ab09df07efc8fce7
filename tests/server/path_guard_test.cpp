#include "path_guard.h"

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

TEST(PathGuardTest, ResolvesOnlyRegularFilesInsideTheRoot) {
    test::TempDir dir;
    dir.write("root/A_armorix/0_level.txt", "35-20");
    dir.write("root/inner.txt", "inner");
    dir.write("secret.txt", "secret");
    dir.write("root-sibling/x.txt", "x");
    namespace fs = std::filesystem;
    fs::create_symlink(dir.file("secret.txt"), dir.file("root/out.txt"));
    fs::create_symlink(dir.path(), dir.file("root/up"));
    fs::create_symlink(dir.file("root-sibling"), dir.file("root/sibling"));
    fs::create_symlink(dir.file("root/inner.txt"), dir.file("root/alias.txt"));

    auto root = canonical_root_of(dir.file("root"));
    ASSERT_TRUE(root);
    EXPECT_TRUE(resolve_under_root(*root, "A_armorix/0_level.txt"));
    EXPECT_TRUE(resolve_under_root(*root, "alias.txt")) << "a link that stays inside is followed";
    EXPECT_FALSE(resolve_under_root(*root, "out.txt"));
    EXPECT_FALSE(resolve_under_root(*root, "up/secret.txt"));
    EXPECT_FALSE(resolve_under_root(*root, "sibling/x.txt")) << "a sibling sharing the root's name prefix";
    EXPECT_FALSE(resolve_under_root(*root, "A_armorix")) << "a folder is not served";
    EXPECT_FALSE(resolve_under_root(*root, "missing.txt"));
    EXPECT_FALSE(canonical_root_of(dir.file("nowhere")));
}

TEST(PathGuardTest, FormDecodingKeepsSeparatorsAndLineBreaks) {
    EXPECT_EQ(form_decode("a%2Bb%23c%0Ad+e"), "a+b#c\nd e");
    EXPECT_EQ(form_decode("50%"), "50%");
    EXPECT_EQ(form_decode("%zz%4"), "%zz%4");
}

}  // namespace
}  // namespace kb::server

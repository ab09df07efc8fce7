/*
 * Runs the storage class against real folders in a temporary directory. Each test gets a fresh
 * pair of folders, created by the storage object itself. The checks cover whole-file replacement,
 * failures returned as values, and the building of file addresses.
 */
#include "platform/services/file_storage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace kb {
namespace {

class FileStorageTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    // The private folder is passed with a trailing slash on purpose, so the first test can see it
    // removed. `dir` is declared earlier because these paths come from it.
    FileStorage files{dir.file("private/"), dir.file("data")};
};

TEST_F(FileStorageTest, MakesBothFoldersAndNamesThemWithoutATrailingSlash) {
    EXPECT_EQ(files.private_folder(), dir.file("private"));
    EXPECT_EQ(files.data_folder(), dir.file("data"));
    EXPECT_TRUE(std::filesystem::is_directory(files.private_folder()));
    EXPECT_TRUE(std::filesystem::is_directory(files.data_folder()));
}

TEST_F(FileStorageTest, WriteAllReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    std::string path = files.private_folder() + "/0_level.txt";
    EXPECT_FALSE(files.exists(path));
    // Longer than what follows, so leftover bytes would show if a write did not cut the file.
    ASSERT_TRUE(files.write_all(path, "a much longer first version of the file"));
    // The explicit length of 7 counts "35-20", the zero byte and the "x"; without it the string
    // would end at the zero.
    ASSERT_TRUE(files.write_all(path, std::string("35-20\0x", 7)));
    EXPECT_TRUE(files.exists(path));
    EXPECT_EQ(files.read_all(path), std::string("35-20\0x", 7));
    ASSERT_TRUE(files.write_all(path, ""));
    EXPECT_EQ(files.read_all(path), "");
    int entries = 0;
    // One entry means the three writes left nothing beside the file.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(files.private_folder()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(FileStorageTest, FailuresAreResultsNotExceptions) {
    EXPECT_FALSE(files.write_all(files.private_folder() + "/missing/folder/file.txt", "x"));
    EXPECT_FALSE(files.read_all(files.private_folder() + "/absent.txt"));
    EXPECT_FALSE(files.exists(files.private_folder())) << "a folder is not a stored file";
}

TEST_F(FileStorageTest, FileUrlsAreAbsoluteAndEscapeWhatAnAddressCannotHold) {
    EXPECT_EQ(FileStorage::file_url("/tmp/a b/0_level.txt"), "file:///tmp/a%20b/0_level.txt");
    // "#" would start a fragment and "%" an escape, so they become %23 and %25.
    EXPECT_EQ(FileStorage::file_url("/x/#1%"), "file:///x/%231%25");
    std::string relative = FileStorage::file_url("some/file.txt");
    EXPECT_EQ(relative.rfind("file:///", 0), 0u) << relative;
    EXPECT_NE(relative.find("/some/file.txt"), std::string::npos);
}

}  // namespace
}  // namespace kb

// The diagnostic log's file: appended line by line, rotated into one older file past its size, never more.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/log_file.h"
#include "support/temp_dir.h"

namespace kb {
namespace {

TEST(LogFile, LinesAreAppendedAcrossRunsAndRotatedIntoOneOlderFile) {
    test::TempDir dir;
    const std::string path = dir.file("kabloom.log");
    constexpr std::size_t kMax = 100;  // ten lines of "line NN" and a break
    {
        LogFile log(path, kMax);
        for (int i = 0; i < 5; ++i)
            log.write("line 0" + std::to_string(i));
    }
    EXPECT_EQ(test::file_lines(path).size(), 5u) << "the file is complete as each line is written";
    LogFile log(path, kMax);  // the next run goes on in the same file
    for (int i = 5; i < 33; ++i)
        log.write("line " + std::string(i < 10 ? "0" : "") + std::to_string(i));

    // 33 lines of 8 bytes: 12 fit in 100 bytes, so the files hold lines 12-23 (older) and 24-32.
    EXPECT_LE(std::filesystem::file_size(path), kMax);
    EXPECT_LE(std::filesystem::file_size(log.older_path()), kMax);
    const std::vector<std::string> newer = test::file_lines(path), older = test::file_lines(log.older_path());
    ASSERT_FALSE(newer.empty());
    ASSERT_FALSE(older.empty());
    EXPECT_EQ(newer.back(), "line 32");
    EXPECT_EQ(older.front(), "line 12");
    EXPECT_EQ(older.back(), "line 23");
    EXPECT_EQ(newer.front(), "line 24");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2) << "one older file is kept, never more";
}

TEST(LogFile, OutsideBytesAndOverlongLinesStayReadableAndBounded) {
    test::TempDir dir;
    const std::string path = dir.file("kabloom.log");
    LogFile log(path);
    log.write(std::string("bad \xff byte"));
    log.write(std::string(3 * LogFile::kMaxLineBytes, 'x'));
    const std::vector<std::string> lines = test::file_lines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "bad \xEF\xBF\xBD byte");
    EXPECT_EQ(lines[1].size(), LogFile::kMaxLineBytes);
}

TEST(LogFile, AFolderThatCannotHoldTheFileIsSkippedQuietly) {
    test::TempDir dir;
    LogFile log(dir.file("no-such-folder/kabloom.log"));
    log.write("lost");  // nothing to see, nothing thrown
    EXPECT_FALSE(std::filesystem::exists(log.path()));
}

}  // namespace
}  // namespace kb

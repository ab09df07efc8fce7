// What the real program prints: nothing of the rules' diagnostics on the terminal of a window run (they go
// to kabloom.log) unless --verbose, and without a display a prompt refusal instead of an invisible window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/kabloom_process.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

TEST(KabloomOutput, WithoutADisplayItRefusesAtOnceAndSaysWhatToDo) {
    TempDir dir;
    // `timeout` only stops a program that would run on unseen; the status then is 124, not 1.
    const KabloomOutcome o =
        run_kabloom_with(dir, {"--data-dir", dir.file("data")},
                         "timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("no display could be opened"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("--headless"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("KABLOOM_XVFB=1"), std::string::npos) << o.err;
}

TEST(KabloomOutput, AWindowRunLogsToItsFileAndTheTerminalOnlyWhenVerbose) {
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        TempDir dir;
        std::vector<std::string> args = {"--data-dir", dir.file("data")};
        if (verbose)
            args.push_back("--verbose");
        // The window on SDL's offscreen driver, closed as Ctrl+C closes it after the home screen is up.
        const KabloomOutcome o = run_kabloom_with(dir, args, "timeout -s INT 2");
        const std::vector<std::string> logged = file_lines(dir.file("data/kabloom.log"));
        ASSERT_FALSE(logged.empty()) << "the home screen's own lines are in the file";
        for (const std::string& line : logged) {
            if (line.empty())
                continue;
            EXPECT_EQ(o.err.find(line) != std::string::npos, verbose) << line;
        }
    }
}

}  // namespace
}  // namespace kb::test

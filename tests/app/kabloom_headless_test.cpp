// Runs the real `kabloom` program in its headless mode on scripts, as anyone checking the game from
// outside does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace {

using Json = nlohmann::json;

// Checks the headless command line from outside: each test writes a script to a temporary folder,
// starts the built binary through the shell, and compares what comes back. The fixture's run does
// the round trip, sending both output streams to files and turning them into an Outcome of parsed
// JSON lines, error text and exit status. Runs within one test share the data folder under the
// fixture's directory, so stored state carries from one run to the next unless the test deletes
// it. GoogleTest builds a new fixture for each test, so nothing is passed on through its members.
struct Outcome {
    int status = -1;
    std::vector<Json> lines;  ///< stdout, one JSON object a line
    std::string err;
};

// Binary mode keeps the bytes as written, which the PNG signature check needs. A file that cannot
// be opened reads as an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KabloomHeadlessTest : public ::testing::Test {
  protected:
    /// Runs `kabloom --headless` with `args` on `script` (from a file, or standard input with `stdin`).
    Outcome run(const std::string& script, const std::string& args = "", bool from_stdin = false) {
        // Every run reuses these three file names. An earlier Outcome stays valid because its
        // contents are copied into memory before run returns.
        std::string script_path = dir.write("script.txt", script);
        std::string out_path = dir.file("out.txt");
        std::string err_path = dir.file("err.txt");
        // A fixed default seed makes runs repeatable. It is left out when args brings its own, so
        // the command never carries two.
        std::string seed = args.find("--seed") == std::string::npos ? " --seed 1" : "";
        // Paths are quoted but args is not, so the shell splits it: "--size 640x360 --dt 0.05"
        // arrives as four arguments.
        std::string command = std::string("'") + KABLOOM_BINARY + "' --headless" + seed + " --data-dir '" +
                              dir.file("data") + "' " + args;
        command += from_stdin ? " --script - < '" + script_path + "'" : " --script '" + script_path + "'";
        command += " > '" + out_path + "' 2> '" + err_path + "'";
        int raw = std::system(command.c_str());
        Outcome o;
        // std::system returns a wait status, not the exit code, so it has to be unpacked. A shell
        // that did not exit normally gives -1.
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::istringstream out(read_file(out_path));
        for (std::string line; std::getline(out, line);) {
            // With exceptions turned off, a bad line parses to a discarded value. That fails the
            // test but is still stored, so line counts stay true to the output.
            Json parsed = Json::parse(line, nullptr, false);
            EXPECT_FALSE(parsed.is_discarded()) << "not a JSON line: " << line;
            o.lines.push_back(parsed);
        }
        o.err = read_file(err_path);
        return o;
    }

    kb::test::TempDir dir;
};

TEST_F(KabloomHeadlessTest, StartsOnHomeWithTheSessionObject) {
    Outcome o = run("screen\nstate\nfind DontDestroy_manager\n");
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(o.lines.size(), 3u);
    EXPECT_EQ(o.lines[0]["scene"], "Home");
    EXPECT_EQ(o.lines[0]["screen"], "Home");
    EXPECT_EQ(o.lines[0]["frame"], 1) << "one frame runs before the script";
    EXPECT_TRUE(o.lines[1].contains("level")) << o.lines[1];
    EXPECT_TRUE(o.lines[1].contains("kind_game")) << o.lines[1];
    EXPECT_EQ(o.lines[2]["name"], "DontDestroy_manager");
}

TEST_F(KabloomHeadlessTest, ReadsTheScriptFromStandardInput) {
    // The frame before the script plus three steps gives frame 4. Only screen prints, hence one
    // line.
    Outcome o = run("step 3 # three frames\nscreen\n", "", true);
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_EQ(o.lines[0]["frame"], 4);
}

TEST_F(KabloomHeadlessTest, SizeAndFrameTimeSettings) {
    Outcome o = run("run 1\nscreen\n", "--size 640x360 --dt 0.05");
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_EQ(o.lines[0]["w"], 640);
    EXPECT_EQ(o.lines[0]["h"], 360);
    EXPECT_EQ(o.lines[0]["frame"], 21) << "one second of 0.05 s frames after the first";
}

TEST_F(KabloomHeadlessTest, PreferencesLastFromOneRunToTheNext) {
    // After C++ unescaping the script holds backslash-escaped quotes inside a quoted word, so this
    // also covers the script's own quoting.
    Outcome first = run("pref set text \"greeting\" \"hello, \\\"world\\\"\"\npref set int score 12\n");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(first.lines.empty());
    // A second process on the same data folder, so the values can only come from what the first
    // one stored.
    Outcome second = run("pref get greeting\npref get score\n");
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_EQ(second.lines.size(), 2u);
    EXPECT_EQ(second.lines[0]["text"], "hello, \"world\"");
    EXPECT_EQ(second.lines[1]["int"], 12);
    EXPECT_EQ(second.lines[1]["type"], "int");
}

TEST_F(KabloomHeadlessTest, ABadLinePrintsWhyAndExitsTwo) {
    Outcome o = run("screen\npress \"No such thing\"\nscreen\n");
    EXPECT_EQ(o.status, 2);
    // The one line is from the first screen command; the script stops at the failing press and
    // never reaches the third line.
    EXPECT_EQ(o.lines.size(), 1u);
    EXPECT_NE(o.err.find("script line 2"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("No such thing"), std::string::npos) << o.err;

    o = run("step ten\n");
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.lines.empty());
}

TEST_F(KabloomHeadlessTest, AMissingScriptFileIsAnError) {
    // Built by hand because run always creates the script it names.
    std::string command = std::string("'") + KABLOOM_BINARY + "' --headless --data-dir '" + dir.file("data") +
                          "' --script '" + dir.file("absent.txt") + "' > /dev/null 2>&1";
    int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
}

TEST_F(KabloomHeadlessTest, TheSameSeedAndScriptReplayExactly) {
    // The bomber field draws its bricks and enemies from the seeded generator.
    const std::string script = "load bomber_Bando_Play\nstep 1\nrun 2\ndump\nscreen\n";
    // Clears the data folder first, so nothing saved by the previous run can influence the next
    // and only the seed differs. Removing a folder that does not exist yet is not an error.
    auto fresh_run = [&](const char* seed) {
        std::filesystem::remove_all(dir.file("data"));
        Outcome o = run(script, std::string("--seed ") + seed);
        EXPECT_EQ(o.status, 0) << o.err;
        return o.lines;
    };
    std::vector<Json> first = fresh_run("7");
    // Guards the comparisons below: two nearly empty outputs would match without proving anything.
    EXPECT_GT(first.size(), 10u);
    EXPECT_EQ(first.back()["screen"], "bomber_Bando_Play");
    EXPECT_EQ(fresh_run("7"), first);
    EXPECT_NE(fresh_run("8"), first) << "another seed plays another game";
}

TEST_F(KabloomHeadlessTest, ScreenshotWritesAPng) {
    std::string shot = dir.file("shot.png");
    Outcome o = run("step 2\nscreenshot \"" + shot + "\"\n");
#ifdef KABLOOM_HAVE_RENDER
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_EQ(o.lines[0]["screenshot"], shot);
    // All eight bytes of the PNG signature are compared. If the file is missing, substr on the
    // empty string yields an empty string and the check simply fails.
    EXPECT_EQ(read_file(shot).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Into a folder that does not exist: the error says so, with the system's reason.
    o = run("screenshot \"" + dir.file("missing/shot.png") + "\"\n");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("the file could not be written: No such file or directory"), std::string::npos)
        << o.err;
#else
    EXPECT_EQ(o.status, 2) << "without a renderer in the build a screenshot is an error";
    EXPECT_NE(o.err.find("no renderer in this build"), std::string::npos) << o.err;
#endif
}

TEST_F(KabloomHeadlessTest, AWaitedScreenIsBuiltWhenTheWaitReturns) {
    // The game select builds its buttons as its objects start, on the screen's first frame.
    Outcome o = run("click Kabloom\nwait-scene home_bomb 5\nfind go_2_player\ntap go_2_player\n");
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_EQ(o.lines[0]["name"], "go_2_player");
    EXPECT_FALSE(o.lines[0].contains("missing"));
}

TEST_F(KabloomHeadlessTest, TheHomeButtonsLeadOn) {
    Outcome o = run("dump\nlog\n");
    ASSERT_EQ(o.status, 0) << o.err;
    // Every shown button that has a label can be clicked by it; the first one opens another screen.
    std::string label;
    for (const Json& line : o.lines) {
        // Text directly under Canvas is passed over, since the search takes a label's parent to be
        // its button.
        if (line.contains("text") && line["visible"] == true && line["parent"].is_string() &&
            line["parent"] != "Canvas") {
            label = line["text"];
            break;
        }
    }
    ASSERT_FALSE(label.empty()) << "the home screen has a labelled button";
    // A new process starts from the home screen again, so the label found in the first run is
    // still there to click. The quotes keep a label with spaces as one word.
    o = run("click \"" + label + "\"\nstep 2\nscreen\n");
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_NE(o.lines[0]["screen"], "Home") << "clicking \"" << label << "\" left the home screen";
}

}  // namespace

// The headless script is outside text: random and mutated lines, split and run against the real game,
// must end in success or a script error, never a crash, a hang or a read past the end.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "app/settings.h"
#include "platform/headless/headless_driver.h"
#include "support/temp_dir.h"
#include "support/text_fuzzer.h"

namespace kb::app {
namespace {

using headless::HeadlessDriver;
using headless::ScriptError;
using headless::split_script_line;
using Words = std::vector<std::string>;

/// `word` written so that the line splitter reads it back as it is.
std::string as_script_word(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out + "\"";
}

TEST(ScriptLineFuzz, QuotedWordsReadBackExactly) {
    test::TextFuzzer fuzz(11);
    for (int i = 0; i < 3000; ++i) {
        Words words;
        const int n = static_cast<int>(fuzz.below(0, 6));
        std::string line = fuzz.chance(0.5) ? "  " : "";
        for (int k = 0; k < n; ++k) {
            words.push_back(fuzz.random_text(" \t#\"\\n\nab1-_", 10));
            line += as_script_word(words.back()) + (fuzz.chance(0.5) ? " " : "\t ");
        }
        if (fuzz.chance(0.3))
            line += "# \"a comment with an open quote";
        EXPECT_EQ(split_script_line(line), words) << line;
    }
}

TEST(ScriptLineFuzz, AnyLineSplitsOrIsRejected) {
    test::TextFuzzer fuzz(12);
    for (int i = 0; i < 4000; ++i) {
        const std::string line = i % 2 ? fuzz.random_text("", 80) : fuzz.random_text(" \t#\"\\nab", 40);
        try {
            for (const std::string& word : split_script_line(line))
                EXPECT_LE(word.size(), line.size());
        } catch (const ScriptError&) {
            // An unterminated quote.
        }
    }
}

/// The real game with all its screens, driven in process so that a fault shows in this test.
class ScriptFuzzTest : public ::testing::Test {
  protected:
    ScriptFuzzTest() {
        ParsedSettings parsed = parse_settings(Words{"--headless", "--seed", "3", "--data-dir", dir.path()});
        runtime = std::make_unique<Runtime>(RuntimeConfig::from(parsed.settings));
        runtime->start(kDt);
        driver = std::make_unique<HeadlessDriver>(runtime->engine(), runtime->services(), kDt, out, err);
    }

    static constexpr float kDt = 1.0f / 60.0f;
    test::TempDir dir;
    std::unique_ptr<Runtime> runtime;
    std::ostringstream out, err;
    std::unique_ptr<HeadlessDriver> driver;
};

/// Whether a line asks for many frames: long runs are a script's right, but not what this loop is for.
bool long_run(const std::string& line) {
    Words w;
    try {
        w = split_script_line(line);
    } catch (const ScriptError&) {
        return false;
    }
    if (w.size() < 2 || (w[0] != "step" && w[0] != "run"))
        return false;
    try {
        std::size_t used = 0;
        double v = std::stod(w[1], &used);
        return w[0] == "step" ? v > 30 : v > 0.5;
    } catch (...) {
        return false;  // not a number: the driver rejects it
    }
}

TEST_F(ScriptFuzzTest, RandomCommandsEndInSuccessOrAScriptError) {
    test::TextFuzzer fuzz(13);
    const std::vector<std::string> commands = {"load",    "step",  "run", "press", "release", "tap",  "click",
                                               "pointer", "world", "key", "pref",  "dump",    "find", "state",
                                               "screen",  "log",   "ads", "bogus", "",        "#",    "\"\""};
    const std::vector<std::string> args = {
        "Home",
        "home_bomb",
        "MainMenu",
        "Bando_Play",
        "bomber_Bando_Play",
        "GamePlay",
        "BanDo_Play",
        "Bando_Menu",
        "bando_Menu",
        "nowhere",
        "Kabloom",
        "Wheelzo",
        "go_tank",
        "go_pause",
        "putBomb",
        "btnPause",
        "Back",
        "Home",
        "down",
        "up",
        "move",
        "set",
        "get",
        "int",
        "real",
        "text",
        "level",
        "full_mode",
        "fill",
        "on",
        "off",
        "finish",
        "close",
        "Left",
        "Space",
        "Escape",
        "DontDestroy_manager",
        "player",
        "GamePlay_manager_bomb_new",
        "0",
        "1",
        "3",
        "-1",
        "255",
        "256",
        "0.25",
        "-0.5",
        "1e300",
        "nan",
        "inf",
        "-inf",
        "2147483648",
        "-2147483649",
        "9223372036854775808",
        "480",
        "270",
        "\"a b\"",
        "\"\"",
        "x\"y",
    };
    // Each line runs as a script of its own, so a bad line does not hide the ones after it.
    int failures = 0, successes = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string line = fuzz.pick(commands);
        const int n = static_cast<int>(fuzz.below(0, 5));
        for (int k = 0; k < n; ++k)
            line += " " + fuzz.pick(args);
        if (fuzz.chance(0.2))
            line = fuzz.mutate(line, " \"#\\0123456789.-e", test::edge_words());
        if (long_run(line))
            continue;
        SCOPED_TRACE("line " + std::to_string(i) + ": " + line);
        std::istringstream in(line + "\n");
        out.str("");
        err.str("");
        const int status = driver->run(in);
        ASSERT_TRUE(status == 0 || status == HeadlessDriver::kScriptFailed) << status;
        if (status != 0) {
            ++failures;
            EXPECT_NE(err.str().find("kabloom: script line "), std::string::npos) << err.str();
        } else {
            ++successes;
        }
        if (i % 50 == 0) {
            // Whatever happened, the program still answers.
            std::istringstream probe("screen\n");
            out.str("");
            ASSERT_EQ(driver->run(probe), 0);
            EXPECT_NE(out.str().find("\"screen\""), std::string::npos);
        }
    }
    EXPECT_GT(failures, 100) << "the loop met bad lines";
    EXPECT_GT(successes, 100) << "the loop ran good lines";
}

TEST_F(ScriptFuzzTest, DurationsTooLongToCountInFramesAreRejected) {
    for (const char* line : {"run 1e300", "run 1e20", "run 1.7976931348623157e308"}) {
        SCOPED_TRACE(line);
        std::istringstream in(std::string(line) + "\nscreen\n");
        err.str("");
        EXPECT_EQ(driver->run(in), HeadlessDriver::kScriptFailed);
        EXPECT_NE(err.str().find("script line 1"), std::string::npos) << err.str();
    }
}

}  // namespace
}  // namespace kb::app

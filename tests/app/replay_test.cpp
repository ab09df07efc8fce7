// Replays end to end: the real program records a run with `--record` and plays it back with `--replay`
// to the same `screen` line and state digest; damaged and foreign files are refused with their reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kabloom_process.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

// Runs the program as a separate process and judges it by its exit status, its printed lines and
// its error text. `run_kabloom` is given a script and a seed, `run_kabloom_with` a bare list of
// arguments. The usual path is to record into a temporary folder, play the file back, and compare
// the printed screen and digest with those `recorded` finds in the file. Status 0 means the replay
// ended as recorded, 1 that it ended differently, and 2 that the file was refused. The
// `ReplayDamage` tests share one good recording and each damages a copy of its text.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A newline at the end of the text adds no empty last line, so `joined` turns the result back into
// the same text.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Each line gets a newline, the last one included. Text that ended without one therefore gains it.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

/// The recorded run's last line starting with `key` (its JSON), or null.
nlohmann::json recorded(const std::string& file, const std::string& key) {
    const std::vector<std::string> lines = lines_of(read_text(file));
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        // The brace is part of the match, so an event such as `screen 0 0 0` is not taken for the
        // closing `screen` line. For `screen` the JSON then starts at index 7, after the six
        // letters and the blank.
        if (it->rfind(key + " {", 0) == 0)
            return nlohmann::json::parse(it->substr(key.size() + 1));
    }
    return nullptr;
}

// Passes no seed, size or script: what the run needs has to come from the file.
KabloomOutcome play(const TempDir& dir, const std::string& file) {
    return run_kabloom_with(dir, {"--headless", "--replay", file});
}

struct Game {
    // The scene the run must end in, compared with the digest's `screen`.
    const char* name;
    const char* round_class;  // the class whose figures the digest carries
    std::string script;
};

// Adds nothing of its own. It ties the `Game` parameter to the test, which runs once for each game
// listed in the instantiation.
class ReplayGame : public ::testing::TestWithParam<Game> {};

TEST_P(ReplayGame, AHeadlessGameReplaysToTheSameScreenAndDigest) {
    TempDir dir;
    const std::string file = dir.file("game.replay");
    KabloomOutcome run = run_kabloom(dir, GetParam().script, 7, {"--record", file});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.screens().empty());
    ASSERT_TRUE(std::filesystem::exists(file)) << "the recording is renamed into place when it ends";
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));
    const std::string text = read_text(file);
    // The newline in front anchors the search to the start of a line. Each of the scripts must
    // therefore press at least one key.
    EXPECT_NE(text.find("\nkey down "), std::string::npos) << "the inputs are events of the file";
    EXPECT_EQ(recorded(file, "screen"), run.screens().back()) << "the file ends with the run's last screen";

    KabloomOutcome replay = play(dir, file);
    ASSERT_EQ(replay.status, 0) << replay.err;
    // A replay prints two lines in a fixed order, the screen and then the digest, and the indexes
    // below rely on it.
    ASSERT_EQ(replay.lines.size(), 2u);
    EXPECT_EQ(replay.lines[0], run.screens().back());
    EXPECT_EQ(replay.lines[1], recorded(file, "digest"));
    const nlohmann::json& digest = replay.lines[1]["digest"];
    EXPECT_EQ(digest["screen"], GetParam().name);
    EXPECT_TRUE(digest["figures"].contains(GetParam().round_class)) << digest.dump();
    // The scripts end with `screen`, so no frame runs after the last printed screen and both carry
    // the same frame number.
    EXPECT_EQ(digest["frame"], run.screens().back()["frame"]);
}

// Also the script behind the `ReplayDamage` recording. Those tests look for its `key down Right`
// and `key up Right` lines and for frame 40, so a change here has to keep them. `screen` stays
// last because the file's closing screen is compared with the last one printed.
const char* const kBomberMoves = R"(load bomber_Bando_Play
run 1
key down Right
run 0.6
key up Right
key down Space
step 1
key up Space
key down Up
run 0.8
key up Up
run 3
focus lost
run 0.5
focus gained
run 0.5
screen
)";

// Adds what the bomber script lacks: a preference set before the scene is loaded, and pointer
// events at a position.
const char* const kTankMoves = R"(pref set int level 2
load Bando_Play
run 2
key down Up
run 0.7
key up Up
key down Space
step 2
key up Space
key down Left
run 1
key up Left
pointer down 100 400
step 3
pointer up 100 400
run 4
screen
)";

// The window resized twice in the middle of a round, the pad grown between: the round is laid out again
// each time, and the replay lays it out the same way.
const char* const kBomberResized = R"(load bomber_Bando_Play
run 1
key down Right
run 0.4
resize 720 1280
run 0.4
key up Right
tap go_big
key down Space
step 1
key up Space
resize 1920 1080
run 2
screen
)";

// GoogleTest needs a distinct name for each parameter. Two games share both scene and class, so
// only their scripts can tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Games, ReplayGame,
    ::testing::Values(Game{"bomber_Bando_Play", "GamePlay_manager_bomb_new", kBomberMoves},
                      Game{"Bando_Play", "player", kTankMoves},
                      Game{"bomber_Bando_Play", "GamePlay_manager_bomb_new", kBomberResized}),
    [](const ::testing::TestParamInfo<Game>& info) {
        // One side is made a `std::string` so that the text is compared and not the addresses of
        // two literals.
        if (info.param.round_class == std::string("player"))
            return std::string("Tank");
        return std::string(info.param.script == kBomberResized ? "BomberResized" : "Bomber");
    });

TEST(Replay, TheRecordedPreferencesPlayAgainAndThePlayersOwnAreLeftAlone) {
    TempDir dir;
    const std::string data = dir.file("own");
    const std::string file = dir.file("second.replay");
    // A first run leaves progress behind; the second, recorded, starts from it and changes it.
    KabloomOutcome first = run_kabloom_with(dir, {"--headless", "--seed", "3", "--data-dir", data, "--script",
                                                  dir.write("a", "pref set int level 3\n")});
    ASSERT_EQ(first.status, 0) << first.err;
    KabloomOutcome second = run_kabloom_with(
        dir, {"--headless", "--seed", "3", "--data-dir", data, "--record", file, "--script",
              dir.write("b", "load Bando_Play\nrun 3\npref set text image balls\nrun 0.5\nscreen\n")});
    ASSERT_EQ(second.status, 0) << second.err;
    // Without `set` the line belongs to the header and holds a value the run started with, here
    // the 3 left by the first run. With `set` it is an event, a change made during the run.
    EXPECT_NE(read_text(file).find("\npref int level 3\n"), std::string::npos);
    EXPECT_NE(read_text(file).find("\npref set text image balls\n"), std::string::npos);

    // Playing it back does not touch the player's folder.
    KabloomOutcome later =
        run_kabloom_with(dir, {"--headless", "--seed", "3", "--data-dir", data, "--script",
                               dir.write("c", "pref set text image eggs\npref set int level 9\n")});
    ASSERT_EQ(later.status, 0);
    KabloomOutcome replay = run_kabloom_with(dir, {"--headless", "--replay", file, "--data-dir", data});
    ASSERT_EQ(replay.status, 0) << replay.err;
    ASSERT_EQ(replay.lines.size(), 2u);
    EXPECT_EQ(replay.lines[1], recorded(file, "digest"));
    // A fresh process reads the level back from disk. A 3 here would mean the replay had written
    // its own preferences into the player's folder.
    KabloomOutcome check = run_kabloom_with(dir, {"--headless", "--seed", "3", "--data-dir", data, "--script",
                                                  dir.write("d", "pref get level\n")});
    ASSERT_EQ(check.lines.size(), 1u);
    EXPECT_EQ(check.lines[0]["int"], 9);
}

TEST(Replay, AdvertsReplayAsTheyHappened) {
    TempDir dir;
    const std::string file = dir.file("ads.replay");
    // After a minute on the home screen the bomber's start brings an interstitial up; the player closes it.
    KabloomOutcome run = run_kabloom(dir,
                                     "ads fill off\nstep 2\nads fill on\nrun 61\nload bomber_Bando_Play\nrun "
                                     "1\nscreen\nads close\nrun 1\nscreen\n",
                                     2, {"--record", file, "--ad-load-delay", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The script asks for a screen before and after `ads close`, so the first must show the advert
    // and the second none.
    ASSERT_EQ(run.screens().size(), 2u);
    ASSERT_TRUE(run.screens()[0]["advert"].is_object()) << "an advert was in front";
    ASSERT_TRUE(run.screens()[1]["advert"].is_null());
    const std::string text = read_text(file);
    for (const char* line :
         {"\nads fill off\n", "\nads fill on\n", "\nads close\n", "\nload bomber_Bando_Play\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The delay was given on the command line and changes when an advert is ready, so it has to
    // travel in the header.
    EXPECT_NE(text.find("\nsetting ad-load-delay 0\n"), std::string::npos);
    KabloomOutcome replay = play(dir, file);
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.lines[0], run.screens().back());

    // Without the player's close the advert would still be up: the outcome is the file's.
    std::string kept_open = text;
    // Removes the ten characters of the line, its newline included, so that the neighbouring lines
    // stay whole and the file still reads.
    kept_open.erase(kept_open.find("ads close\n"), std::string("ads close\n").size());
    KabloomOutcome open = play(dir, dir.write("open.replay", kept_open));
    // The file is well formed, so it plays and prints both lines. The status is 1 because the end
    // no longer matches the recorded one.
    EXPECT_EQ(open.status, 1);
    ASSERT_EQ(open.lines.size(), 2u);
    EXPECT_TRUE(open.lines[0]["advert"].is_object());
}

TEST(Replay, InputWhileAnAdvertIsInFrontIsRecordedOnce) {
    TempDir dir;
    const std::string file = dir.file("held.replay");
    // The events wait under the advert for the first frame after it: the file holds each once.
    KabloomOutcome run = run_kabloom(dir,
                                     "ads fill off\nstep 2\nads fill on\nrun 61\nload bomber_Bando_Play\nrun "
                                     "1\npointer down 480 270\nkey down Space\nstep 30\npointer up 480 270\n"
                                     "key up Space\nstep 30\nads close\nrun 1\nscreen\n",
                                     2, {"--record", file, "--ad-load-delay", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = read_text(file);
    // The script's `pointer down 480 270` is stored as `down 0 480 270`, with the pointer's number
    // in front of the position.
    for (const char* line :
         {"\ndown 0 480 270\n", "\nup 0 480 270\n", "\nkey down Space\n", "\nkey up Space\n"}) {
        SCOPED_TRACE(line);
        const std::size_t first = text.find(line);
        ASSERT_NE(first, std::string::npos);
        // The search goes on one character after the first match, not after its end. Two equal
        // lines in a row share the newline between them: a second `key up Space` begins 13
        // characters on, and skipping all 14 would miss it.
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "written again";
    }
    KabloomOutcome replay = play(dir, file);
    EXPECT_EQ(replay.status, 0) << replay.err;
    ASSERT_FALSE(replay.lines.empty());
    EXPECT_EQ(replay.lines[0], run.screens().back());
}

TEST(Replay, TheOnlineBattleIsNotRecorded) {
    TempDir dir;
    const std::string file = dir.file("battle.replay");
    // The server address points at the local machine and the timeout is 100 ms, so the test needs
    // no online server.
    KabloomOutcome run = run_kabloom(
        dir, "load home_bomb\nrun 0.5\nload multi_list_battle\nrun 1\nlog\n", 4,
        {"--record", file, "--battle-server", "http://127.0.0.1:9/bomber_file/", "--timeout-ms", "100"});
    ASSERT_EQ(run.status, 0) << run.err;
    int said = 0;
    // Each comparison adds 0 or 1, so this counts the log lines with the message. It must appear
    // once although the run goes on for a second after the battle opens.
    for (const std::string& line : run.log_lines())
        said += line.find("the online battle depends on the other device and is not recorded") !=
                std::string::npos;
    EXPECT_EQ(said, 1);
    const nlohmann::json digest = recorded(file, "digest");
    ASSERT_TRUE(digest.is_object());
    EXPECT_EQ(digest["digest"]["screen"], "multi_list_battle") << "the recording ends as the battle opens";
    // The replay stops where the recording did, earlier than the run itself. Its status is
    // therefore checked against the file's digest, and the run's own screens are not compared.
    KabloomOutcome replay = play(dir, file);
    EXPECT_EQ(replay.status, 0) << replay.err;
}

/// A recording made once for the damage cases below.
class ReplayDamage : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite. The folder is held by a pointer because it has
    // to outlast each single test object; `TearDownTestSuite` deletes it after the last one.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        file_ = dir_->file("good.replay");
        KabloomOutcome run = run_kabloom(*dir_, kBomberMoves, 5, {"--record", file_});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    /// The good recording's lines.
    static std::vector<std::string> good() { return lines_of(read_text(file_)); }
    /// Line number (from 1) of the first line starting with `prefix`.
    static std::size_t line_starting(const std::vector<std::string>& lines, const std::string& prefix) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind(prefix, 0) == 0)
                return i + 1;
        }
        // Zero means no such line, as real numbers start at 1. Callers check for it before they
        // subtract 1 to get an index, which would wrap around otherwise.
        return 0;
    }
    // The damaged text gets a file name of its own, so the good recording stays intact for the
    // other tests.
    static KabloomOutcome play_text(const std::string& text) {
        return play(*dir_, dir_->write("bad.replay", text));
    }
    static inline TempDir* dir_ = nullptr;
    static inline std::string file_;
};

// The baseline for the tests below: since the untouched file plays, a refusal there comes from the
// damage.
TEST_F(ReplayDamage, TheGoodRecordingPlays) {
    EXPECT_EQ(play(*dir_, file_).status, 0);
}

TEST_F(ReplayDamage, ADamagedLineIsReportedByItsNumber) {
    struct Case {
        const char* name;
        const char* line_prefix;  // the line to damage
        const char* replacement;
    };
    // The blank after `frame 40 ` keeps the prefix from matching a line such as `frame 400`.
    // Header, events and the closing digest are each damaged at least once.
    const Case cases[] = {
        {"an unknown event", "key down", "jump high"},
        {"a bad key event", "key down", "key sideways Right"},
        {"a bad focus event", "key down", "focus away"},
        {"a pointer off its range", "key down", "down 900 1 2"},
        {"a frame out of order", "frame 40 ", "frame 39 0.016666668"},
        {"a negative frame time", "frame 40 ", "frame 40 -1"},
        {"a bad number", "frame 40 ", "frame 40 fast"},
        {"an unterminated quote", "key down", "key down \"Right"},
        {"an unknown header line", "seed", "colour blue"},
        {"a bad seed", "seed", "seed many"},
        {"a digest that is not JSON", "digest", "digest {\"digest\": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that just one line is wrong and the reported number can
        // only be that line's.
        std::vector<std::string> lines = good();
        const std::size_t at = line_starting(lines, c.line_prefix);
        ASSERT_GT(at, 0u);
        lines[at - 1] = c.replacement;
        KabloomOutcome o = play_text(joined(lines));
        EXPECT_EQ(o.status, 2);
        // Nothing may be printed even when the digest line near the end is the bad one: the whole
        // file is read before the run begins.
        EXPECT_TRUE(o.lines.empty());
        EXPECT_NE(o.err.find("kabloom: replay line " + std::to_string(at) + ": "), std::string::npos)
            << o.err;
    }
}

TEST_F(ReplayDamage, AFileCutShortIsDamaged) {
    std::vector<std::string> lines = good();
    // Cut on a line border, so each remaining line is well formed and only the missing end gives
    // the damage away.
    lines.resize(lines.size() / 2);
    KabloomOutcome o = play_text(joined(lines));
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("cut short"), std::string::npos) << o.err;
    // A line torn in the middle.
    const std::string text = read_text(file_);
    // Keeps five characters of the first `key down`, so the text stops at `key d`.
    o = play_text(text.substr(0, text.find("key down") + 5));
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("kabloom: replay line "), std::string::npos) << o.err;
}

TEST_F(ReplayDamage, AnotherVersionOrFormatOrNoReplayAtAllIsRefused) {
    std::vector<std::string> lines = good();
    const std::size_t version = line_starting(lines, "version");
    ASSERT_GT(version, 0u);
    // Skips the eight characters of `version ` to leave the version itself, which the message must
    // name next to the foreign one.
    const std::string ours = lines[version - 1].substr(8);
    lines[version - 1] = "version 0.0.9-old";
    KabloomOutcome o = play_text(joined(lines));
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("recorded by version 0.0.9-old; this is version " + ours), std::string::npos)
        << o.err;

    // Starts again from the good lines, since the replaced version would be refused as well and
    // hide the format check.
    lines = good();
    lines[0] = "kabloom-replay 2";
    o = play_text(joined(lines));
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("format 2"), std::string::npos) << o.err;

    // An empty file, a plain script and the opening bytes of a PNG image: none starts with the
    // format line.
    for (const char* text : {"", "load Bando_Play\nrun 1\n", "\x89PNG\r\n\x1a\n"}) {
        o = play_text(text);
        EXPECT_EQ(o.status, 2) << text;
        EXPECT_NE(o.err.find("not a replay"), std::string::npos) << o.err;
    }
    // `file` only makes the path and nothing is written there. An unreadable file shares status 2
    // with a damaged one but has its own message.
    o = play(*dir_, dir_->file("missing.replay"));
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("cannot read the replay"), std::string::npos) << o.err;
}

TEST_F(ReplayDamage, ARunThatEndsDifferentlyFromItsRecordingSaysSo) {
    std::vector<std::string> lines = good();
    // The inputs changed: the bomber walks the other way.
    for (std::string& line : lines) {
        // Press and release have to change together. With only the press changed, Left would stay
        // held to the end and Right would be released without having been pressed.
        if (line == "key down Right")
            line = "key down Left";
        if (line == "key up Right")
            line = "key up Left";
    }
    KabloomOutcome o = play_text(joined(lines));
    // Status 1, not 2: the edited file is a valid replay and is played in full before its end is
    // compared.
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.lines.size(), 2u) << "the lines are printed all the same";
    EXPECT_NE(o.err.find("ended differently from its recording"), std::string::npos) << o.err;
}

TEST(Replay, ReplayDoesNotGoWithRecordOrAScript) {
    TempDir dir;
    // Only a failing status is asked for, not a particular one.
    EXPECT_NE(run_kabloom_with(dir, {"--headless", "--replay", "a", "--record", "b"}).status, 0);
    EXPECT_NE(run_kabloom_with(dir, {"--headless", "--replay", "a", "--script", "b"}).status, 0);
}

TEST(Replay, AWindowedRunReplaysHeadlessToTheSameDigest) {
    TempDir dir;
    const std::string file = dir.file("window.replay");
    // The window on SDL's offscreen driver, for two seconds of real frame times; SDL turns the TERM signal
    // into a close of the window, and the recording ends there.
    KabloomOutcome run = run_kabloom_with(
        dir, {"--seed", "11", "--data-dir", dir.file("data"), "--size", "800x600", "--record", file},
        "timeout -s TERM 2");
    // The run's status is not checked, because `timeout` reports its own status when the limit is
    // reached. The file under its final name shows that the recording was closed properly.
    ASSERT_TRUE(std::filesystem::exists(file)) << run.err;
    const std::string text = read_text(file);
    EXPECT_NE(text.find("\nsurface 800 600\n"), std::string::npos);
    KabloomOutcome replay = play(dir, file);
    ASSERT_EQ(replay.status, 0) << replay.err;
    ASSERT_EQ(replay.lines.size(), 2u);
    // No script asked for a screen here, so the lines are compared with the ones stored in the
    // file.
    EXPECT_EQ(replay.lines[0], recorded(file, "screen"));
    EXPECT_EQ(replay.lines[1], recorded(file, "digest"));
    // The number of frames depends on how fast the machine drew them, so only a lower limit can be
    // set. It rules out a recording that matches merely because almost nothing ran.
    EXPECT_GT(replay.lines[0]["frame"].get<long>(), 10);

    // And in a window again, at its recorded pace: the player watches, the run ends the same.
    KabloomOutcome watched = run_kabloom_with(dir, {"--replay", file});
    ASSERT_EQ(watched.status, 0) << watched.err;
    ASSERT_EQ(watched.lines.size(), 2u);
    EXPECT_EQ(watched.lines[0], replay.lines[0]);
    EXPECT_EQ(watched.lines[1], replay.lines[1]);
}

}  // namespace
}  // namespace kb::test

// The replay file's words and numbers read back exactly as they were written.
#include "app/replay_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>

#include "app/replay_player.h"
#include "app/replay_recorder.h"
#include "app/runtime.h"
#include "app/settings.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/headless/script_line.h"
#include "support/temp_dir.h"

namespace kb::app {
namespace {

// Tests the replay format at three depths: single words and floats written and read back, small
// hand-built texts passed to `read_replay`, and recordings made by a real `Runtime`. In the
// recorded runs a `ReplayRecorder` is opened on a runtime before it starts, and the file is read
// only after the block holding both has closed. A `ReplayPlayer` then drives a second runtime from
// what was read. A refusal is expected as a value: a result carries either a file or an error with
// its kind and line.
TEST(ReplayFileWords, EveryWordReadsBackAsWritten) {
    // These words hold characters the line syntax could take for its own: blanks, quotes,
    // backslashes, `#`, breaks, and a word with nothing in it. `"\\n"` is a backslash followed by
    // the letter n and must not come back as the real newline in `"line\nbreak"`.
    const std::vector<std::string> words = {
        "Left",        "",          "two words", "say \"hi\"", "a#b",  "back\\slash",
        "line\nbreak", "tab\there", "\\n",       "é ✓",        "\\\"", "#"};
    const std::string line = join_words(words);
    // A replay is read line by line, so a raw newline inside a word would cut one event into two.
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(headless::split_script_line(line), words) << line;
}

// Each value travels as the amount of a wheel event, and those from 0 to 1 also as the frame time.
// For 479.5f the frame line says `frame 1 0`, and only the wheel word is compared.
TEST(ReplayFileWords, FloatsReadBackToTheSameFloat) {
    for (float v : {1.0f / 60.0f, 0.1f, 1.347e-05f, 479.5f, -3.25f, 0.0f, std::numeric_limits<float>::min(),
                    16384.0f, 0.016423220f}) {
        const std::string w = float_word(v);
        // The version has to be the running program's own, since a replay from another version is
        // refused before its numbers matter.
        std::istringstream in("kabloom-replay 1\nversion " + program_version() +
                              "\nseed 1\nframes\nframe 1 " + (v >= 0.0f && v <= 1.0f ? w : std::string("0")) +
                              "\nwheel " + w + "\nend\nscreen {}\ndigest {}\n");
        ReadReplay r = read_replay(in);
        ASSERT_TRUE(r.file) << w << ": " << (r.error ? r.error->message() : "");
        // An event is kept as its words: index 0 holds `wheel`, index 1 the amount, still as text.
        EXPECT_EQ(r.file->frames[0].events[0][1], w);
        if (v >= 0.0f && v <= 1.0f) {
            // Compared exactly, not within a tolerance: a frame time off by its last bit could
            // make a replay drift from its recording.
            EXPECT_EQ(r.file->frames[0].dt, v) << w;
        }
    }
}

TEST(ReplayFileWords, AHeaderWithoutItsVersionOrSeedIsNoReplay) {
    std::istringstream in("kabloom-replay 1\nseed 1\nframes\nframe 1 0.1\nend\nscreen {}\ndigest {}\n");
    ReadReplay r = read_replay(in);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->kind, ReplayError::Kind::not_a_replay);
    // The format line is 1, the seed 2 and `frames` 3. Only when `frames` closes the header is it
    // certain that the version is absent, so the error names that line.
    EXPECT_EQ(r.error->line, 3);
}

/// A hostile replay: numbers that do not fit where they are stored and a trailer nested past any real
/// recording are refused by their line; the largest that fit still read.
TEST(ReplayFileWords, NumbersOutOfRangeAndDeepNestingAreRefusedByTheirLine) {
    auto text = [](const std::string& header, const std::string& event, const std::string& screen) {
        return "kabloom-replay 1\nversion " + program_version() + "\nseed 1\n" + header +
               "frames\nframe 1 0.1\n" + event + "end\nscreen " + screen + "\ndigest {}\n";
    };
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The deepest nesting that still reads. One more pair of brackets around it makes 33 levels
    // and is refused.
    const std::string just_deep_enough = std::string(32, '[') + std::string(32, ']');
    struct Case {
        const char* what;
        std::string replay;
        long damaged_line;  // 0: it reads
    };
    // The number cases sit on both sides of each bound: 2147483647 reads and 2147483648 does not,
    // -2147483648 reads and -2147483649 does not. A preference is tried both as a header line and
    // as an event, so both places must check the range.
    const Case cases[] = {
        {"a stored level of 2^31", text("pref int level 2147483648\n", "", "{}"), 4},
        {"below the smallest int", text("pref int level -2147483649\n", "", "{}"), 4},
        {"the largest int", text("pref int level 2147483647\n", "", "{}"), 0},
        {"the smallest int", text("pref int level -2147483648\n", "", "{}"), 0},
        {"a set level of 2^31", text("", "pref set int level 2147483648\n", "{}"), 6},
        {"100,000 nested brackets", text("", "", deep), 7},
        {"brackets in a string do not count", text("", "", "{\"a\":\"" + deep + "\"}"), 0},
        {"32 levels", text("", "", just_deep_enough), 0},
        {"33 levels", text("", "", "[" + just_deep_enough + "]"), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.replay);
        ReadReplay r = read_replay(in);
        if (c.damaged_line == 0) {
            // GoogleTest evaluates the streamed message only when the check fails, so `r.error` is
            // not dereferenced when a file was read.
            EXPECT_TRUE(r.file) << r.error->message();
            continue;
        }
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->kind, ReplayError::Kind::damaged);
        EXPECT_EQ(r.error->line, c.damaged_line) << r.error->message();
    }
}

/// A window resized during a run: the new picture size at once, the new screen for the next scene built (as
/// the window lays a screen out). The replay gives the same screens at the same frames.
TEST(ReplayResize, AResizeMidRunReplaysToTheSameScreens) {
    test::TempDir dir;
    const std::string file = dir.file("resize.replay");
    ParsedSettings parsed = parse_settings(
        std::vector<std::string>{"--seed", "6", "--data-dir", dir.file("data"), "--size", "960x540"});
    ASSERT_FALSE(parsed.exit_code);
    std::vector<std::string> recorded;
    // Puts the laid-out screen, the surface size and the scene name of one frame into a string, so
    // that the two runs can be compared frame by frame as lists.
    auto seen = [](Engine& e) {
        return std::to_string(e.screen().width) + "x" + std::to_string(e.screen().height) + " on " +
               std::to_string(e.viewport().surface_width) + "x" +
               std::to_string(e.viewport().surface_height) + " " + e.screen_name();
    };
    {
        Runtime runtime(RuntimeConfig::from(parsed.settings));
        std::string error;
        // Opened after the runtime and before `start`, so that the first frame is recorded too. As
        // the later local, the recorder is also destroyed before the runtime it refers to.
        auto recorder = ReplayRecorder::open(file, parsed.settings, runtime, error);
        ASSERT_NE(recorder, nullptr) << error;
        Engine& engine = runtime.engine();
        std::optional<Screen> pending;
        // Plays the part of the window: a new screen size waits in `pending` and is handed over
        // just before the next scene is built. Clearing it afterwards makes later builds leave the
        // screen alone.
        engine.set_before_scene_build([&] {
            if (pending)
                engine.screen() = *pending;
            pending.reset();
        });
        runtime.start(1.0f / 60.0f);
        for (int i = 0; i < 30; ++i) {
            if (i == 10) {
                // From frame 10 the surface is 1280x720 while the screen stays 960x540. The scene
                // load at frame 20 triggers the hook and brings the two together.
                engine.set_surface_size(1280, 720);
                pending = Screen{1280, 720, 96.0f};
            }
            if (i == 20) {
                // The scene is loaded straight on the engine, so the command has to be noted by
                // hand for the replay to load it at the same frame.
                recorder->note_command({"load", "home_bomb"});
                engine.load_scene("home_bomb");
            }
            runtime.tick(1.0f / 60.0f);
            recorded.push_back(seen(engine));
        }
        // The hook refers to `pending`, which is destroyed before `runtime`, so it is taken out
        // while both still exist.
        engine.set_before_scene_build({});
    }
    ReadReplay r = read_replay_file(file);
    ASSERT_TRUE(r.file) << r.error->message();
    test::TempDir scratch;
    Runtime runtime(
        RuntimeConfig::from(ReplayPlayer::settings_for(*r.file, parsed.settings, scratch.path())));
    ReplayPlayer player(*r.file, runtime);
    // The first played frame answers to `runtime.start`, which added nothing to `recorded`. It is
    // played apart so that both lists begin with the first tick.
    ASSERT_TRUE(player.play_frame());
    std::vector<std::string> played;
    while (player.play_frame())
        played.push_back(seen(runtime.engine()));
    EXPECT_EQ(played, recorded);
    EXPECT_EQ(recorded[5], "960x540 on 960x540 Home");
    EXPECT_EQ(recorded[15], "960x540 on 1280x720 Home") << "the screen waits for the next scene";
    EXPECT_EQ(recorded.back(), "1280x720 on 1280x720 home_bomb");
}

/// Damaged copies of a real recording: each is refused with a line, or played to its end; none crashes.
TEST(ReplayFileDamage, MangledRecordingsAreRefusedOrPlayedNeverCrash) {
    test::TempDir dir;
    const std::string file = dir.file("run.replay");
    ParsedSettings parsed =
        parse_settings(std::vector<std::string>{"--seed", "4", "--data-dir", dir.file("data")});
    ASSERT_FALSE(parsed.exit_code);
    {
        Runtime runtime(RuntimeConfig::from(parsed.settings));
        std::string error;
        auto recorder = ReplayRecorder::open(file, parsed.settings, runtime, error);
        ASSERT_NE(recorder, nullptr) << error;
        runtime.start(1.0f / 60.0f);
        runtime.services().prefs().set_text("name", "a \"quoted\" word");
        recorder->note_command({"load", "bomber_Bando_Play"});
        runtime.engine().load_scene("bomber_Bando_Play");
        for (int i = 0; i < 40; ++i) {
            if (i == 20)
                runtime.engine().input().queue(KeyEvent{"Right", true});
            runtime.tick(1.0f / 60.0f);
        }
    }
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GT(lines.size(), 40u);

    // The fixed seed repeats the same 120 damaged files on each run, so a failure can be
    // reproduced.
    Random random(17);
    const std::string junk[] = {"",
                                "frame",
                                "frame 0 0",
                                "down 1 nan 3",
                                "key down",
                                "screen 0 0 0",
                                "layout 10 10 -1",
                                "pref set int k 1e9",
                                "\"",
                                "end",
                                "digest {}",
                                "ads fill maybe",
                                "surface 20000 1",
                                "wheel inf",
                                "load"};
    int refused = 0, played = 0;
    for (int round = 0; round < 120; ++round) {
        std::vector<std::string> mangled = lines;
        // The upper bound of `range` is exclusive, as its use for indexes below requires: this
        // gives one to three edits, and `range(0, 4)` picks one of the four kinds.
        const int edits = random.range(1, 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at =
                static_cast<std::size_t>(random.range(0, static_cast<int>(mangled.size())));
            switch (random.range(0, 4)) {
                case 0:
                    mangled[at] = junk[random.range(0, static_cast<int>(std::size(junk)))];
                    break;
                case 1:
                    mangled.erase(mangled.begin() + static_cast<long>(at));
                    break;
                case 2:
                    // Cuts the line to a random shorter length, from 0 up to one less than its
                    // size. An empty line is passed over, as it leaves no length to choose from.
                    if (!mangled[at].empty())
                        mangled[at].resize(
                            static_cast<std::size_t>(random.range(0, static_cast<int>(mangled[at].size()))));
                    break;
                default:
                    // Doubles the line. `std::vector::insert` has to cope with a value that is an
                    // element of the same vector, so no copy is made first.
                    mangled.insert(mangled.begin() + static_cast<long>(at), mangled[at]);
                    break;
            }
        }
        std::string text;
        for (const std::string& l : mangled)
            text += l + "\n";
        std::istringstream mangled_in(text);
        ReadReplay r = read_replay(mangled_in);
        // Exactly one of the two must be set: both or neither is a failure.
        ASSERT_NE(r.file.has_value(), r.error.has_value());
        if (r.error) {
            ++refused;
            continue;
        }
        ++played;
        test::TempDir scratch;
        Runtime runtime(
            RuntimeConfig::from(ReplayPlayer::settings_for(*r.file, parsed.settings, scratch.path())));
        ReplayPlayer player(*r.file, runtime);
        while (player.play_frame()) {
        }
        // An accepted file has to be played through to its last frame. Whether the run ends as
        // recorded is not asked here, since the edits may have changed its inputs.
        EXPECT_EQ(player.frames_played(), r.file->frames.size());
    }
    // Both outcomes must occur, otherwise the loop would have exercised only one of the two paths.
    EXPECT_GT(refused, 0);
    EXPECT_GT(played, 0) << "some mangled files still hold a playable run";
}

}  // namespace
}  // namespace kb::app

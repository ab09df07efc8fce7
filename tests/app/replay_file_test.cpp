// The replay file's words and numbers read back exactly as they were written.
#include "app/replay_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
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

TEST(ReplayFileWords, EveryWordReadsBackAsWritten) {
    const std::vector<std::string> words = {
        "Left",        "",          "two words", "say \"hi\"", "a#b",  "back\\slash",
        "line\nbreak", "tab\there", "\\n",       "é ✓",        "\\\"", "#"};
    const std::string line = join_words(words);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(headless::split_script_line(line), words) << line;
}

TEST(ReplayFileWords, FloatsReadBackToTheSameFloat) {
    for (float v : {1.0f / 60.0f, 0.1f, 1.347e-05f, 479.5f, -3.25f, 0.0f, std::numeric_limits<float>::min(),
                    16384.0f, 0.016423220f}) {
        const std::string w = float_word(v);
        std::istringstream in("kabloom-replay 1\nversion " + program_version() +
                              "\nseed 1\nframes\nframe 1 " + (v >= 0.0f && v <= 1.0f ? w : std::string("0")) +
                              "\nwheel " + w + "\nend\nscreen {}\ndigest {}\n");
        ReadReplay r = read_replay(in);
        ASSERT_TRUE(r.file) << w << ": " << (r.error ? r.error->message() : "");
        EXPECT_EQ(r.file->frames[0].events[0][1], w);
        if (v >= 0.0f && v <= 1.0f) {
            EXPECT_EQ(r.file->frames[0].dt, v) << w;
        }
    }
}

TEST(ReplayFileWords, AHeaderWithoutItsVersionOrSeedIsNoReplay) {
    std::istringstream in("kabloom-replay 1\nseed 1\nframes\nframe 1 0.1\nend\nscreen {}\ndigest {}\n");
    ReadReplay r = read_replay(in);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->kind, ReplayError::Kind::not_a_replay);
    EXPECT_EQ(r.error->line, 3);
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
                    if (!mangled[at].empty())
                        mangled[at].resize(
                            static_cast<std::size_t>(random.range(0, static_cast<int>(mangled[at].size()))));
                    break;
                default:
                    mangled.insert(mangled.begin() + static_cast<long>(at), mangled[at]);
                    break;
            }
        }
        std::string text;
        for (const std::string& l : mangled)
            text += l + "\n";
        std::istringstream mangled_in(text);
        ReadReplay r = read_replay(mangled_in);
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
        EXPECT_EQ(player.frames_played(), r.file->frames.size());
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(played, 0) << "some mangled files still hold a playable run";
}

}  // namespace
}  // namespace kb::app

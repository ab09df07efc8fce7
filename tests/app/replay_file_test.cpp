// The replay file's words and numbers read back exactly as they were written.
#include "app/replay_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "platform/headless/script_line.h"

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

}  // namespace
}  // namespace kb::app

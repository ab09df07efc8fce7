#include "platform/core/sequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace kb {
namespace {

constexpr float kDt = 1.0f / 60.0f;

/// Records the frame in which each step of its sequences ran.
class Stepper : public Behaviour {
  public:
    std::string_view class_name() const override { return "Stepper"; }
    void note(const std::string& what) {
        log.push_back(what + "@" + std::to_string(engine().time().frame_count));
    }

    Sequence seconds(float s) {
        note("begin");
        co_await WaitSeconds{s};
        note("waited");
    }
    Sequence frames() {
        note("begin");
        co_await WaitNextFrame{};
        note("next");
        co_await WaitNextFrame{};
        note("next");
    }
    Sequence until(const bool* flag) {
        auto ready = [flag] { return *flag; };
        co_await WaitUntil(ready);
        note("ready");
    }
    Sequence child() {
        note("child");
        co_await WaitNextFrame{};
        co_await WaitNextFrame{};
        note("child done");
    }
    Sequence parent() {
        note("parent");
        co_await child();
        note("parent done");
    }

    std::vector<std::string> log;
};

/// Sequences started between frames, as every behaviour's are (one frame has run already).
class SequenceTest : public ::testing::Test {
  protected:
    SequenceTest() { engine.frame(kDt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(kDt);
    }
    Engine engine;
    GameObject& object = engine.create_object("stepper");
    Stepper& s = object.add<Stepper>();
};

using Log = std::vector<std::string>;

TEST_F(SequenceTest, RunsAtOnceUpToItsFirstWait) {
    s.start_sequence(s.frames());
    EXPECT_EQ(s.log, (Log{"begin@1"}));
    frames(3);
    EXPECT_EQ(s.log, (Log{"begin@1", "next@1", "next@2"}));
    EXPECT_EQ(engine.sequences().size(), 0u);
}

TEST_F(SequenceTest, WaitSecondsCountsScaledFrameTime) {
    s.start_sequence(s.seconds(0.045f));  // three frames of 1/60 s, from the next frame on
    frames(2);
    EXPECT_EQ(s.log, (Log{"begin@1"}));
    frames(2);
    EXPECT_EQ(s.log.back(), "waited@3");

    s.log.clear();
    engine.time().time_scale = 0.5f;
    s.start_sequence(s.seconds(0.045f));  // six frames at half speed
    frames(5);
    EXPECT_EQ(s.log.size(), 1u);
    frames(2);
    ASSERT_EQ(s.log.size(), 2u);
    EXPECT_EQ(s.log.back(), "waited@10");
}

TEST_F(SequenceTest, WaitUntilIsCheckedOncePerFrameFromTheNext) {
    bool flag = true;
    s.start_sequence(s.until(&flag));
    EXPECT_TRUE(s.log.empty()) << "not checked when it starts waiting";
    frames(1);
    EXPECT_EQ(s.log, (Log{"ready@1"}));

    flag = false;
    s.start_sequence(s.until(&flag));
    frames(5);
    EXPECT_EQ(s.log.size(), 1u);
    flag = true;
    frames(1);
    EXPECT_EQ(s.log.back(), "ready@7");
}

TEST_F(SequenceTest, AwaitingAnotherSequenceWaitsForItToFinish) {
    s.start_sequence(s.parent());
    EXPECT_EQ(s.log, (Log{"parent@1", "child@1"}));
    frames(4);
    ASSERT_EQ(s.log.size(), 4u);
    EXPECT_EQ(s.log[2], "child done@2");
    // The parent goes on once the child is over: in the same frame or the one after.
    EXPECT_TRUE(s.log[3] == "parent done@2" || s.log[3] == "parent done@3") << s.log[3];
}

TEST_F(SequenceTest, DroppedWhenItsOwnerGoes) {
    s.start_sequence(s.seconds(0.1f));
    s.start_sequence(s.parent());
    EXPECT_EQ(engine.sequences().size(), 3u);  // the child runs on its own
    engine.destroy(object);
    frames(1);
    EXPECT_EQ(engine.sequences().size(), 0u);
    EXPECT_EQ(engine.find_any("stepper"), nullptr);
    frames(20);
}

TEST_F(SequenceTest, TimeScaleZeroHoldsWaitSecondsButNotFrameWaits) {
    engine.time().time_scale = 0.0f;
    s.start_sequence(s.seconds(0.01f));
    s.start_sequence(s.frames());
    frames(30);
    EXPECT_EQ(s.log, (Log{"begin@1", "begin@1", "next@1", "next@2"}));
    engine.time().time_scale = 1.0f;
    frames(1);
    EXPECT_EQ(s.log.back(), "waited@31");
}

/// The program builds "Home" before its first frame, so behaviours' `awake` and `start_sequence` run
/// before any frame; "the next frame" for them is the first one.
TEST(SequenceBeforeFirstFrameTest, NextFrameIsTheFirstFrame) {
    Engine engine;
    Stepper& s = engine.create_object("stepper").add<Stepper>();
    s.start_sequence(s.frames());
    engine.frame(kDt);
    EXPECT_EQ(s.log, (Log{"begin@0", "next@0"}));
}

}  // namespace
}  // namespace kb

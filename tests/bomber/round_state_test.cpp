// The clock, the lives watch with the rewarded life, and the game-over board that the bomber round
// managers share, on the shared piece alone.
#include "bomber/round_state.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/services/preferences.h"
#include "session/dont_destroy_manager.h"
#include "support/test_world.h"

namespace kb::bomber {
namespace {

/// The shared piece with the steps opened up for the test.
class Round : public RoundState {
  public:
    void show_lives(int lives) override { shown_lives = lives; }
    void show_score(int) override {}
    using RoundState::clock_step;
    using RoundState::game_over_step;
    using RoundState::lives_step;
    using RoundState::reward_handoff_step;
    int shown_lives = -1;
};

class RoundStateTest : public ::testing::Test {
  protected:
    // The session component sits on an object with the name the round manager reports when it
    // finds none. The labels and boards are linked by hand, as there is no scene here to supply
    // them.
    RoundStateTest() {
        GameObject& holder = world.engine.create_object("DontDestroy_manager");
        session = &holder.add<session::DontDestroy_manager>();
        round.time_txt = &label("time_txt");
        round.life_remain_txt = &label("life_remain_txt");
        round.gameOver = &board("gameOver");
        round.rewardHelp_board = &board("rewardHelp_board");
    }
    GameObject& label(const char* name) {
        GameObject& o = world.engine.create_object(name);
        // The text component must exist before a step runs, because the clock and the rewarded
        // life write straight into it.
        o.add_text("", 20);
        return o;
    }
    GameObject& board(const char* name) {
        GameObject& o = world.engine.create_object(name);
        // Boards start hidden, so one that is shown afterwards was opened by the step under test.
        o.set_active(false);
        return o;
    }
    static std::string text(const Ref<GameObject>& o) { return o->text()->text; }
    Engine& engine() { return world.engine; }

    // The world is declared before the round that points into it. Members are destroyed in reverse
    // order, so the round goes first and the objects it refers to are still there at that moment.
    kb::test::TestWorld world;
    session::DontDestroy_manager* session = nullptr;
    Round round;
};

TEST_F(RoundStateTest, TheClockCountsDownWhileRunningAndRunsOutAtZero) {
    struct Case {
        const char* what;
        float remain;
        bool countdown;
        float dt;
        float remain_after;
        bool time_up;
        const char* label;  // null: untouched
    };
    // The label drops the fraction: 299.5 reads 299 and 1.1 reads 1. Reaching exactly 0 already
    // counts as time up, and -0.3 still reads 0. A clock at -0.3 does not raise the flags again,
    // while a step of length 0 changes no time but still writes the label.
    const Case cases[] = {
        {"a full clock", 300.0f, true, 0.5f, 299.5f, false, "Time 299"},
        {"just above a second", 1.2f, true, 0.1f, 1.1f, false, "Time 1"},
        {"running out exactly", 0.5f, true, 0.5f, 0.0f, true, "Time 0"},
        {"running out past zero", 0.2f, true, 0.5f, -0.3f, true, "Time 0"},
        {"stopped", 300.0f, false, 0.5f, 300.0f, false, nullptr},
        {"already run out", -0.3f, true, 0.5f, -0.3f, false, nullptr},
        {"frozen time", 12.0f, true, 0.0f, 12.0f, false, "Time 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        round.time_remain_int = c.remain;
        round.time_countdown = c.countdown;
        // One round serves every case, so flags raised by an earlier case have to be cleared here.
        round.time_out = round.time_up = false;
        // The marker text tells a label the step left alone from one it wrote again with the same
        // value.
        round.time_txt->text()->text = "untouched";
        // The frame length is set directly and the step called by hand, so no other engine work
        // can change the clock.
        engine().time().delta_time = c.dt;
        round.clock_step(engine());
        EXPECT_FLOAT_EQ(round.time_remain_int, c.remain_after);
        EXPECT_EQ(round.time_up, c.time_up);
        EXPECT_EQ(round.time_out, c.time_up);
        EXPECT_EQ(text(round.time_txt), c.label ? c.label : "untouched");
    }
}

TEST_F(RoundStateTest, TheLastLifeLostOffersTheRewardOrEndsTheRoundOnce) {
    struct Case {
        const char* what;
        int lives;
        bool reward_ready;
        bool acts, offer, time_out;
    };
    // With lives left nothing happens, even if a reward is ready. At zero or below, the step
    // either offers the reward or raises time_out, but not both.
    const Case cases[] = {
        {"lives left", 2, true, false, false, false},
        {"one life left", 1, false, false, false, false},
        {"no life, a reward ready", 0, true, true, true, false},
        {"no life, no reward", 0, false, true, false, true},
        {"below zero, no reward", -1, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stored values 5 and 4 differ from the reset values 2 and 1, so a reset shows up
        // clearly, and so does a case where none should happen.
        world.prefs().set_int("bom_max", 5);
        world.prefs().set_int("bom_dai", 4);
        session->life_left = c.lives;
        session->is_Reward_already = c.reward_ready;
        round.rewardHelp_board->set_active(false);
        round.time_countdown = true;
        round.time_out = false;
        round.show_setting_status = true;
        round.bom_max = 5;
        engine().time().time_scale = 1.0f;
        round.lives_step(engine());
        EXPECT_EQ(round.rewardHelp_board->active_self(), c.offer);
        EXPECT_EQ(round.time_out, c.time_out);
        EXPECT_EQ(round.time_countdown, !c.acts);
        // Time is frozen in both outcomes, whether the reward board or the game-over path follows.
        EXPECT_EQ(engine().time().time_scale, c.acts ? 0.0f : 1.0f);
        EXPECT_EQ(round.show_setting_status, !c.acts);
        // Were life_left to stay at 0, the next frame would act again and repeat the offer or the
        // time-out.
        EXPECT_EQ(session->life_left, c.acts ? 1 : c.lives) << "set to 1 so the watch fires once";
        EXPECT_EQ(round.bom_max, c.acts ? 2 : 5);
        EXPECT_EQ(world.prefs().get_int("bom_max"), c.acts ? 2 : 5) << "the power-ups are reset and stored";
        EXPECT_EQ(world.prefs().get_int("bom_dai"), c.acts ? 1 : 4);
    }
}

TEST_F(RoundStateTest, TheRewardedLifeResumesTheRoundOnlyOnceTheRewardIsEarned) {
    struct Case {
        bool waiting, earned;
        bool resumed, time_out;
    };
    const Case cases[] = {
        {false, true, false, false},  // no reward asked for: nothing happens
        {true, false, false, true},   // asked for, not earned yet: the game-over board stays up behind it
        {true, true, true, false},    // earned: one life, the clock runs again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("waiting ") + (c.waiting ? "yes" : "no") + ", earned " +
                     (c.earned ? "yes" : "no"));
        // This flag says that a reward was asked for. An earned reward without it must change
        // nothing, as the first case shows.
        round.Da_chay_reward_chua = c.waiting;
        session->finish_reward_viewed = c.earned;
        session->life_left = 0;
        round.time_out = false;
        round.time_countdown = false;
        round.gameOver->set_active(true);
        round.rewardHelp_board->set_active(true);
        round.life_remain_txt->text()->text = "left 0";
        // The starting state is that of a lost round: frozen time, stopped clock, both boards up.
        // A resume has to undo each part of it, and the checks below go through them one by one.
        engine().time().time_scale = 0.0f;
        round.reward_handoff_step(engine());
        EXPECT_EQ(round.time_out, c.time_out);
        EXPECT_EQ(round.time_countdown, c.resumed);
        EXPECT_EQ(session->life_left, c.resumed ? 1 : 0);
        EXPECT_EQ(text(round.life_remain_txt), c.resumed ? "left 1" : "left 0");
        EXPECT_EQ(round.gameOver->active_self(), !c.resumed);
        EXPECT_EQ(round.rewardHelp_board->active_self(), !c.resumed);
        EXPECT_EQ(engine().time().time_scale, c.resumed ? 1.0f : 0.0f);
        // The request stays open until the reward is earned, so later frames can still pick it up.
        // Once used it is cleared, so the same reward does not give a second life.
        EXPECT_EQ(round.Da_chay_reward_chua, c.waiting && !c.resumed);
    }
}

TEST_F(RoundStateTest, TheGameOverBoardShowsOnceForATimeOut) {
    round.time_out = true;
    round.show_setting_status = true;
    round.game_over_step();
    EXPECT_TRUE(round.gameOver->active_self());
    EXPECT_FALSE(round.show_setting_status);
    EXPECT_FALSE(round.time_out) << "handled";
    // The board is hidden by hand, so a second call that wrongly opened it again would be noticed.
    round.gameOver->set_active(false);
    round.game_over_step();
    EXPECT_FALSE(round.gameOver->active_self()) << "no new time-out, no board";
}

// No fixture here: the world has no session object at all, and the lives watch must leave the
// clock running instead of ending the round.
TEST(RoundStateWithoutSession, TheLivesWatchDoesNothingAndSaysSoOnce) {
    kb::test::TestWorld world;
    Round round;
    round.time_countdown = true;
    round.lives_step(world.engine);
    // The second call checks that the message is not logged again on every frame.
    round.lives_step(world.engine);
    EXPECT_TRUE(round.time_countdown);
    long lines = 0;
    for (const std::string& l : world.engine.log().all())
        lines += l == "round manager: no session object (DontDestroy_manager)";
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace kb::bomber

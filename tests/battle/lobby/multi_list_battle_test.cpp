// The battle lobby driven in the headless engine against a battle server on the loopback.
#include "battle/lobby/multi_list_battle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "battle/battle_screen_support.h"
#include "battle/lobby/multi_list_level.h"
#include "session/session_test_support.h"
#include "support/fake_battle_server.h"
#include "support/raw_http.h"

namespace kb::battle {
namespace {

using test::board_text;

using session::test::session;
using session::test::step_until;
using session::test::tap;
using session::test::text_of;
using test::FakeReply;
using test::FakeRequest;

// Runs the lobby scene in a headless world against a fake battle server. Home is loaded and
// stepped before the lobby, so each test starts with the lobby just loaded and has to wait with
// all_buttons() before it taps anything.
class LobbyTest : public ::testing::Test {
  protected:
    // Without an argument the world talks to the fake server; a derived fixture can pass another
    // address.
    explicit LobbyTest(std::string battle_server = {})
        : world(1, [&](ServiceBundleConfig& c) {
              c.services.battle_server = battle_server.empty() ? server.base_url() : battle_server;
              c.http.connect_timeout_ms = 2000;
          }) {
        test::prepare_program_world(world);
        world.engine.load_scene_now("Home");
        world.step();
        world.engine.load_scene_now("multi_list_battle");
    }

    // Looks the lobby up on each call instead of keeping a pointer, because Cancel reloads the
    // scene. EXPECT_NE only records a failure, so the throw is what keeps a null pointer from
    // being dereferenced.
    multi_list_battle& lobby() {
        multi_list_battle* l = multi_list_battle::instances.get();
        EXPECT_NE(l, nullptr);
        if (!l)
            throw std::runtime_error("no lobby");
        return *l;
    }
    // The instance is tested first so that a step without a lobby, as during a scene change,
    // counts as "not yet" instead of making lobby() throw.
    bool all_buttons() {
        return step_until(world, [&] { return multi_list_battle::instances && lobby().buttons_made() == 9; });
    }
    std::string screen() const { return world.engine.screen_name(); }
    /// Slot probes the server has seen.
    std::size_t probes() const {
        // Counts by method alone, over the server's whole life. The Cancel tests rely on this:
        // nine probes from the first load and nine from the reload make 18, with the join requests
        // left out.
        std::size_t n = 0;
        for (const FakeRequest& r : server.requests())
            n += r.method == "GET" ? 1 : 0;
        return n;
    }

    // Must stay declared before world: members are built in this order, so server.base_url() is
    // ready when world's settings are filled in, and world is destroyed before the server it talks
    // to.
    test::FakeBattleServer server;
    test::TestWorld world;
};

TEST_F(LobbyTest, ButtonsTellWhichBattlesHaveAPlayerWaiting) {
    server.set_file("b2.txt", "someone");
    // A file with nothing but white space counts as empty, so battle 3 still shows "0 online".
    server.set_file("b3.txt", " \n");
    ASSERT_TRUE(all_buttons());
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(text_of(world.engine, "go_" + std::to_string(k)),
                  "Battle " + std::to_string(k) + (k == 2 ? "\n1 online" : "\n0 online"));
    EXPECT_EQ(text_of(world.engine, "go_lbl"), "Select Battle");
    EXPECT_EQ(server.requests().size(), 9u) << "one probe per battle, no more";
    // The 3 by 3 block: 1 to 3 on the top row, left to right.
    Vec2 one = world.engine.screen_rect(*world.engine.find("go_1")).centre;
    Vec2 three = world.engine.screen_rect(*world.engine.find("go_3")).centre;
    // Button 7 starts the third row, right below 1 and 4.
    Vec2 seven = world.engine.screen_rect(*world.engine.find("go_7")).centre;
    EXPECT_LT(one.x, three.x);
    EXPECT_LT(one.y, seven.y) << "screen y grows downwards";
}

TEST_F(LobbyTest, TheFirstDeviceWaitsAsPlayer1UntilSomeoneJoins) {
    ASSERT_TRUE(all_buttons());
    // Set by the test body and read inside the answer function, so it is atomic in case the two
    // run on different threads.
    std::atomic<bool> joined{false};
    // Only the waiting poll is scripted. Returning nullopt leaves other requests to the fake
    // server's usual handling, which here makes the first device to join player 1.
    server.answer_with([&](const FakeRequest& r) -> std::optional<FakeReply> {
        if (r.path == "bomber_read_battle_conti.php")
            return FakeReply{200, joined ? " join\n" : "wait", {}};
        return std::nullopt;
    });
    tap(world, "go_4");
    ASSERT_TRUE(step_until(world, [&] { return lobby().is_player_1; }));
    EXPECT_EQ(session().filename_multi, "p1");
    EXPECT_EQ(lobby().select_stt, 4);
    GameObject* board = world.engine.find("group_waiting_pl2");
    ASSERT_NE(board, nullptr) << "the waiting board is shown";
    EXPECT_EQ(board_text(world.engine, "group_waiting_pl2"), "Battle 4\nWaiting Player");
    // R3 runs back to back while waiting.
    ASSERT_TRUE(
        step_until(world, [&] { return server.requests_for("bomber_read_battle_conti.php").size() >= 5; }));
    // Each poll must name the slot that was tapped: button 4 stands for "b4.txt".
    for (const FakeRequest& r : server.requests_for("bomber_read_battle_conti.php"))
        EXPECT_EQ(r.field("filename"), "b4.txt");
    // From here the poll is answered " join\n"; the blank and the line end around the word must
    // not hide it.
    joined = true;
    ASSERT_TRUE(step_until(world, [&] { return screen() == "play_multi"; }));
    EXPECT_EQ(session().filename_multi, "p1");
    EXPECT_TRUE(session().multi_first_run) << "its first match leaves when player 2 never starts it";
}

TEST_F(LobbyTest, TheNextDeviceJoinsAsPlayer2) {
    ASSERT_TRUE(all_buttons());
    server.answer_with([&](const FakeRequest& r) -> std::optional<FakeReply> {
        if (r.path == "bomber_read_battle_first.php")
            return FakeReply{200, " join + 9f3a \n", {}};
        return std::nullopt;
    });
    tap(world, "go_9");
    ASSERT_TRUE(step_until(world, [&] { return screen() == "play_multi_2"; }));
    // The reply " join + 9f3a \n" is cut at the "+" and trimmed, and the second part becomes the
    // match's name. Player 1 in the test above has "p1" here instead.
    EXPECT_EQ(session().filename_multi, "9f3a");
    EXPECT_TRUE(session().multi_first_run);
    std::vector<FakeRequest> joins = server.requests_for("bomber_read_battle_first.php");
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].field("filename"), "b9.txt");
}

TEST_F(LobbyTest, AJoinThatFailsOrDoesNotFitLeavesTheLobbyAsItWas) {
    ASSERT_TRUE(all_buttons());
    int joins = 0;
    server.answer_with([&](const FakeRequest& r) -> std::optional<FakeReply> {
        if (r.path != "bomber_read_battle_first.php")
            return std::nullopt;
        ++joins;
        // The first reply has a body with a "+", so it is the status 500 that must make it fail.
        // The second has status 200, but no "+" and so no name to play under.
        if (joins == 1)
            return FakeReply{500, "wait+p9", {}};
        return FakeReply{200, "wait", {}};  // no "+"
    });
    for (int press = 1; press <= 2; ++press) {
        tap(world, "go_5");
        // Waits for this press's own request as well as for joining() to fall. The second round
        // also shows that a failed join lets the next press through, as its request would
        // otherwise never reach the server.
        ASSERT_TRUE(step_until(world, [&] {
            return server.requests_for("bomber_read_battle_first.php").size() ==
                       static_cast<std::size_t>(press) &&
                   !lobby().joining();
        }));
        // A few more frames, so that a waiting board or scene change coming late would still be
        // caught by the checks below.
        world.step(3);
        EXPECT_FALSE(lobby().is_player_1);
        EXPECT_EQ(session().filename_multi, "");
        EXPECT_EQ(screen(), "multi_list_battle");
        EXPECT_EQ(world.engine.find("group_waiting_pl2"), nullptr);
    }
}

TEST_F(LobbyTest, PressesWhileAJoinIsOutAreIgnored) {
    ASSERT_TRUE(all_buttons());
    // A double tap: both presses before the first reply.
    lobby().f_battle(1);
    // No frame is stepped between these calls, so the first join is still out when the second and
    // third presses come.
    lobby().f_battle(1);
    lobby().f_battle(2);
    // The ignored press on battle 2 must not change the selection either, or the lobby would wait
    // on a slot it never joined.
    EXPECT_EQ(lobby().select_stt, 1);
    ASSERT_TRUE(step_until(world, [&] { return lobby().is_player_1; }));
    // Gives a wrongly sent second join time to reach the server before the requests are counted.
    world.step(5);
    std::vector<FakeRequest> joins = server.requests_for("bomber_read_battle_first.php");
    ASSERT_EQ(joins.size(), 1u) << "one join: the device cannot join its own battle";
    EXPECT_EQ(joins[0].field("filename"), "b1.txt");
    EXPECT_EQ(lobby().select_stt, 1);
}

TEST_F(LobbyTest, CancelGivesTheSlotBackAndReloadsTheLobby) {
    ASSERT_TRUE(all_buttons());
    tap(world, "go_6");
    ASSERT_TRUE(step_until(world, [&] { return lobby().is_player_1; }));
    // The slot's file has to be seen taken first; otherwise the empty file checked after Cancel
    // would prove nothing.
    ASSERT_TRUE(step_until(world, [&] { return server.file("b6.txt") == "1"; }));
    tap(world, "go_waiting_cancel");
    // The reloaded lobby probes the nine slots again.
    ASSERT_TRUE(step_until(world, [&] { return probes() == 18; }));
    EXPECT_EQ(screen(), "multi_list_battle");
    std::vector<FakeRequest> firsts = server.requests_for("bomber_read_battle_first.php");
    // Cancel has no request of its own: it repeats the join's, with the same file and the same
    // device header, and afterwards the slot's file is empty.
    ASSERT_EQ(firsts.size(), 2u) << "the join, then the Cancel";
    EXPECT_EQ(firsts[1].field("filename"), "b6.txt");
    EXPECT_EQ(firsts[1].header("X-Kabloom-Device"), firsts[0].header("X-Kabloom-Device"));
    EXPECT_EQ(server.file("b6.txt"), "") << "the slot is free again";
    ASSERT_TRUE(all_buttons());
    EXPECT_EQ(text_of(world.engine, "go_6"), "Battle 6\n0 online");
}

TEST_F(LobbyTest, CancelReloadsTheLobbyEvenWhenItFails) {
    ASSERT_TRUE(all_buttons());
    int firsts = 0;
    // The count goes up only for join requests, because && tests the path first. The join makes it
    // 1 and passes through; the Cancel makes it 2 and gets the 503.
    server.answer_with([&](const FakeRequest& r) -> std::optional<FakeReply> {
        // The join goes through; the Cancel fails.
        if (r.path == "bomber_read_battle_first.php" && ++firsts > 1)
            return FakeReply{503, "", {}};
        return std::nullopt;
    });
    tap(world, "go_2");
    ASSERT_TRUE(step_until(world, [&] { return lobby().is_player_1; }));
    tap(world, "go_waiting_cancel");
    ASSERT_TRUE(step_until(world, [&] { return probes() == 18; })) << "the lobby was loaded again";
    EXPECT_EQ(screen(), "multi_list_battle");
}

// Sets up a race between two replies: once Cancel is pressed, the poll reports a join at once
// while the Cancel's own reply is held back for 300 ms. The join must win and open player 1's
// match.
TEST_F(LobbyTest, AJoinArrivingAfterCancelButBeforeItsReplyStillOpensTheMatch) {
    ASSERT_TRUE(all_buttons());
    std::atomic<bool> cancelled{false};
    server.answer_with([&](const FakeRequest& r) -> std::optional<FakeReply> {
        if (r.path == "bomber_read_battle_conti.php" && cancelled) {
            return FakeReply{200, "join", {}};
        }
        if (r.path == "bomber_read_battle_first.php" && cancelled) {
            // The Cancel is slow to come back.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return FakeReply{200, "", {}};
        }
        return std::nullopt;
    });
    tap(world, "go_3");
    // running_wait_friend_status is awaited too, so that Cancel is pressed while a poll is under
    // way and not merely after the join.
    ASSERT_TRUE(step_until(world, [&] { return lobby().is_player_1 && lobby().running_wait_friend_status; }));
    // An R3 is out when Cancel is pressed.
    cancelled = true;
    lobby().f_cancel();
    // Stops at the first sign that the lobby is going, either a new screen name or no instance.
    // The step after it lets the change finish before the screen is checked.
    ASSERT_TRUE(step_until(world, [&] {
        return screen() != "multi_list_battle" || multi_list_battle::instances.get() == nullptr;
    }));
    world.step();
    EXPECT_EQ(screen(), "play_multi");
}

// The same fixture with an address where nobody listens, so that connections fail.
class LobbyWithoutServerTest : public LobbyTest {
  protected:
    LobbyWithoutServerTest() : LobbyTest(closed_port_address()) {}
    // Static because it runs to make the base class's argument, before the fixture's members
    // exist. A listener is opened just to obtain a free port number, then closed so that nothing
    // answers there.
    static std::string closed_port_address() {
        test::LoopbackListener gone;
        std::string address = "http://127.0.0.1:" + std::to_string(gone.port()) + "/bomber_file/";
        gone.close();
        return address;
    }
};

TEST_F(LobbyWithoutServerTest, EveryProbeFailingStillGivesNinePressableButtons) {
    ASSERT_TRUE(all_buttons());
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(text_of(world.engine, "go_" + std::to_string(k)),
                  "Battle " + std::to_string(k) + "\n0 online");
    tap(world, "go_8");
    EXPECT_EQ(lobby().select_stt, 8) << "the button takes the press";
    // The join fails like the probes did. Once joining() falls, the lobby must be unchanged and
    // ready for another press, which the tap on button 1 checks.
    ASSERT_TRUE(step_until(world, [&] { return !lobby().joining(); }));
    world.step(2);
    EXPECT_FALSE(lobby().is_player_1);
    EXPECT_EQ(screen(), "multi_list_battle");
    // The player may press again.
    tap(world, "go_1");
    EXPECT_EQ(lobby().select_stt, 1);
}

// Uses a plain world instead of LobbyTest, since choosing a level needs no answer from a battle
// server.
TEST(LevelListTest, ALevelButtonSetsTheBattleLevelAndOpensPlayer1sMatch) {
    test::TestWorld world;
    test::prepare_program_world(world);
    world.engine.load_scene_now("Home");
    world.step();
    world.engine.load_scene_now("multi_list_level");
    world.step(2);
    EXPECT_EQ(text_of(world.engine, "go_lbl"), "Select Level");
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(text_of(world.engine, "go_" + std::to_string(k)), "Level " + std::to_string(k));
    tap(world, "go_7");
    world.step();
    // Button k stores k as the battle's level, here 7, and play_multi opens directly without going
    // through the lobby.
    EXPECT_EQ(session().level_multi, 7);
    EXPECT_EQ(world.engine.screen_name(), "play_multi");
    // The tap has left the list, so the scene is loaded again to try its Home button.
    world.engine.load_scene_now("multi_list_level");
    world.step();
    tap(world, "go_home");
    world.step();
    EXPECT_EQ(world.engine.screen_name(), "Home");
}

}  // namespace
}  // namespace kb::battle

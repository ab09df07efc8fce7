// Player 1 meeting an enemy of its own map, seen only from outside: the program's screens, a stand-in
// battle server on the loopback that says player 2 is ready, the objects by tag and the behaviours' state
// under their class names.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "battle_screen_support.h"
#include "session/session_test_support.h"
#include "support/fake_battle_server.h"

namespace kb::battle {
namespace {

using session::test::session;

class EnemyTouchTest : public ::testing::Test {
  protected:
    EnemyTouchTest()
        : world(5, [this](ServiceBundleConfig& c) { c.services.battle_server = server.base_url(); }) {
        // Player 2 has said it is ready; everything else is the scripts' own doing.
        server.answer_with([](const test::FakeRequest& r) -> std::optional<test::FakeReply> {
            if (r.method == "GET" && r.path == "b1x_check_ready_2.txt")
                return test::FakeReply{200, "ok", {}};
            return std::nullopt;
        });
        test::prepare_program_world(world);
        world.engine.load_scene_now("Home");
        world.step();
        session().filename_multi = "b1x";
        session().level_multi = 1;
    }
    nlohmann::json state(const char* behaviour_class) {
        nlohmann::json out = nlohmann::json::object();
        if (Behaviour* b = world.engine.find_behaviour_named(behaviour_class))
            b->write_state(out);
        return out;
    }
    /// Runs frames until player 1's map holds its enemies (at most a few seconds of waiting on the server).
    bool map_with_enemies() {
        for (int i = 0; i < 3000; ++i) {
            if (!world.engine.find_all_with_tag("enemy").empty() &&
                state("GamePlay_multi").value("start_game", false))
                return true;
            world.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    test::FakeBattleServer server;
    test::TestWorld world;
};

TEST_F(EnemyTouchTest, AnEnemyThatReachesPlayer1KillsItAndLosesItTheMatch) {
    world.ads().set_fill(false);
    world.engine.load_scene_now("play_multi");
    world.step();
    ASSERT_TRUE(map_with_enemies());
    Behaviour* p1 = world.engine.find_behaviour_named("player_1_action");
    ASSERT_NE(p1, nullptr);
    world.run(0.5f);
    EXPECT_FALSE(state("player_1_action")["player_1_die_status"].get<bool>());
    GameObject* enemy = world.engine.find_all_with_tag("enemy").front();
    enemy->set_position(p1->game_object().position());
    world.step(2);
    EXPECT_TRUE(state("player_1_action")["player_1_die_status"].get<bool>());
    world.run(3.5f);
    EXPECT_EQ(state("GamePlay_multi")["p1_win_or_loose"], "loose");
}

}  // namespace
}  // namespace kb::battle

// A whole battle between two headless devices through a real kabloom-server: player 1 is a headless engine
// in this process (so the test can steer its figure and its enemies), player 2 is the real program on a
// script. Player 1 bombs a brick and kills an enemy, player 2 sees both, then player 2 places a bomb and
// stands in its flame: "YOU LOOSE" on player 2 and "YOU WIN" on player 1. The same match again with the
// server's replies held for 5 s in the middle, through a proxy that drops one reply in ten, and with each
// device on its own server of one Redis, player 1's server killed and started again in the middle.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "app/kabloom_process.h"
#include "battle/battle_module.h"
#include "battle/match/gameplay_multi.h"
#include "battle/match/real_round/player_1_2_action.h"
#include "battle/match/real_round/player_1_action.h"
#include "battle/match/real_round/player_1_bomb.h"
#include "battle/match/real_round/player_1_gen_stone.h"
#include "bomber/grid.h"
#include "session/session_test_support.h"
#include "support/loopback_proxy.h"
#include "support/redis_process.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace kb::battle {
namespace {

using Json = nlohmann::json;
using session::test::tap;
using session::test::text_of;

/// Player 2's script: through the lobby into battle 3, wait for the map, wait until player 1's brick and
/// enemy are gone here, then a bomb under its own feet, and wait for the end. With `restart`, it then
/// restarts the match and, once the new map is built and a second has passed, prints its map and its side.
std::string player2_script(bool restart) {
    return "click Kabloom\nrun 0.5\ntap go_2_player\nwait-scene multi_list_battle 5\n"
           "wait-text \"Battle 3\\n1 online\" 10\n"
           "tap go_3\n"
           "wait-scene play_multi_2 10\n"
           "wait-state player_2_gen_stone gen_status true 10\n"
           "wait-state player_2_gen_stone enemies_died 6 40\n"
           "state player_2_gen_stone\nstate player_2_event\n"
           "tap putBomb\n"
           "wait-text \"YOU LOOSE\" 40\n"
           "state player_2_event\nstate GamePlay_multi\n" +
           std::string(restart ? "tap go_restart\nwait-scene play_multi_2 10\n"
                                 "wait-state player_2_gen_stone gen_status true 20\nrun 1\n"
                                 "state player_2_gen_stone\nstate player_2_event\n"
                               : "");
}

/// The `state` lines of a class in the order printed (each holds one of the class's own fields).
std::vector<Json> states_with(const test::KabloomOutcome& o, const char* field) {
    std::vector<Json> found;
    for (const Json& line : o.lines) {
        if (line.is_object() && line.contains(field))
            found.push_back(line);
    }
    return found;
}

/// How the devices reach the battle server.
enum class Route {
    direct,       ///< both straight to one server
    proxied,      ///< both through the proxy in front of one server
    two_servers,  ///< player 1 to `server`, player 2 to `server_b`, both on one private Redis
};

class BattleMatchTest : public ::testing::Test {
  protected:
    /// Runs the match; through the proxy, `trouble` may set it up to lose replies; `during` runs once
    /// player 2's bomb has reached player 1 (to hold the proxy or kill a server). With `restart` both
    /// devices press "Restart" after the result and player 1 plays on until its new map is taken.
    void play(Route route, const std::function<void()>& during = {},
              const std::function<void(test::LoopbackProxy&)>& trouble = {}, bool restart = false) {
        if (route == Route::two_servers)
            redis = std::make_unique<test::RedisProcess>();
        server = std::make_unique<test::ServerProcess>(root.path(), server_args());
        std::string base = server->base_url();
        std::string base_2;
        if (route == Route::proxied) {
            proxy = std::make_unique<test::LoopbackProxy>(server->port());
            base = proxy->base_url();
            if (trouble)
                trouble(*proxy);
        }
        if (route == Route::two_servers) {
            server_b = std::make_unique<test::ServerProcess>(root.path(), server_args());
            base_2 = server_b->base_url() + "bomber_file/";
        }
        base += "bomber_file/";
        if (base_2.empty())
            base_2 = base;
        world = std::make_unique<test::TestWorld>(7, [&](ServiceBundleConfig& c) {
            c.services.battle_server = base;
            c.http.total_timeout_ms = 3000;
        });
        test::TestWorld& w = *world;
        session::test::prepare(w);
        register_module(w.engine);
        w.engine.load_scene_now("Home");
        w.step();

        // Player 1 waits in battle 3.
        w.engine.load_scene_now("multi_list_battle");
        ASSERT_TRUE(until([&] { return text_of(w.engine, "go_3") == "Battle 3\n0 online"; }));
        tap(w, "go_3");
        ASSERT_TRUE(until([&] { return w.engine.find("group_waiting_pl2") != nullptr; }));

        // Player 2 joins it.
        auto second = std::async(std::launch::async, [&] {
            return test::run_kabloom(player2_dir, player2_script(restart), 3,
                                     {"--realtime", "--battle-server", base_2});
        });
        ASSERT_TRUE(until([&] { return w.engine.screen_name() == "play_multi"; }, 3000));
        ASSERT_TRUE(until(
            [&] {
                GamePlay_multi* m = GamePlay_multi::instances.get();
                return m && m->start_game;
            },
            3000))
            << "player 2 never reported ready";
        player_1_action& p1 = *player_1_action::instances.get();
        player_1_gen_stone& gen = *player_1_gen_stone::instances.get();
        map_text = gen.content;

        // Up from the start corner until the fixed brick at (1, 4) stops the walk, a bomb, back down.
        p1.press_UP();
        ASSERT_TRUE(until([&] { return at(p1, 1, 3) && !p1.walker.move_status; }));
        p1.DatBomb();
        ASSERT_NE(player_1_bomb::instances.get(), nullptr);
        p1.press_Down();
        ASSERT_TRUE(until([&] { return at(p1, 1, 1) && !p1.walker.move_status; }));
        ASSERT_TRUE(until([&] { return player_1_bomb::instances.get() == nullptr; }));
        pieces_of_first_bomb = p1.pieces_published;
        // The level's six enemies step into the flame at the bomb's cell (so none is left to meet a player
        // by chance).
        ASSERT_EQ(p1.list_Enemy.size(), 6u);
        for (const Ref<GameObject>& enemy : p1.list_Enemy) {
            ASSERT_NE(enemy.get(), nullptr);
            enemy->set_position(Vec3{1.0f, 3.0f, 0.0f});
        }
        ASSERT_TRUE(until([&] {
            for (const Ref<GameObject>& enemy : p1.list_Enemy) {
                if (enemy.get() != nullptr)
                    return false;
            }
            return true;
        }));
        // Player 2, having seen all that, places its bomb; player 1's device makes it a real one.
        ASSERT_TRUE(until([&] { return player_1_2_action::instances->bombs_received == 1; }, 3000));
        if (during)
            during();
        EXPECT_TRUE(until([&] { return text_of(w.engine, "go_win_loose") == "YOU WIN"; }, 5000))
            << "player 1's result: " << text_of(w.engine, "go_win_loose");
        p1_result = GamePlay_multi::instances->p1_win_or_loose;
        // By name and state: a restart destroys these cells.
        for (const GameObject* t : *gen.tileBank) {
            p1_shown.push_back(t->active_self());
            p1_names.push_back(t->name());
        }
        restarted = restart;
        if (restart) {
            // The same pair again: player 1's scene opens anew and waits for player 2's "ok".
            tap(w, "go_restart");
            EXPECT_TRUE(until([&] {
                GamePlay_multi* m = GamePlay_multi::instances.get();
                return !m || !m->start_game;
            }));
            EXPECT_TRUE(until(
                [&] {
                    GamePlay_multi* m = GamePlay_multi::instances.get();
                    return m && m->start_game;
                },
                3000))
                << "player 2 never reported ready again";
            // Player 1 plays on (standing still) while player 2 builds and looks.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
            while (second.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
                   std::chrono::steady_clock::now() < end)
                until([] { return false; }, 10);
            if (player_1_gen_stone* again = player_1_gen_stone::instances.get()) {
                for (const GameObject* t : *again->tileBank) {
                    second_shown.push_back(t->active_self());
                    second_names.push_back(t->name());
                }
            }
            if (player_1_2_action* p2_here = player_1_2_action::instances.get())
                bombs_after_restart = p2_here->bombs_received;
        }
        outcome = second.get();
    }

    /// The servers' arguments: on Redis, every server shares one battle secret.
    std::vector<std::string> server_args() const {
        std::vector<std::string> args = {"--quiet"};
        if (redis) {
            args.insert(args.end(), {"--redis", redis->address(), "--battle-secret-file",
                                     secrets.file("battle_secret.txt")});
        }
        return args;
    }

    /// Steps player 1's frames at about real time for `seconds`, whatever happens.
    void step_for(int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            world->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }

    /// Steps player 1's frames at about real time until `done` (at most `frames` frames).
    bool until(const std::function<bool()>& done, int frames = 6000) {
        for (int i = 0; i < frames; ++i) {
            if (done())
                return true;
            world->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        return done();
    }
    static bool at(const player_1_action& p, int c, int r) {
        const Vec3 q = p.game_object().position();
        return q.x == static_cast<float>(c) && q.y == static_cast<float>(r);
    }

    void expect_a_whole_match() {
        std::string tail;
        for (std::size_t i = outcome.lines.size() > 30 ? outcome.lines.size() - 30 : 0;
             i < outcome.lines.size(); ++i)
            tail += outcome.lines[i].dump().substr(0, 1500) + "\n";
        ASSERT_EQ(outcome.status, 0) << outcome.err << tail;
        EXPECT_TRUE(test::wiring_faults(outcome).empty());
        std::vector<Json> maps = states_with(outcome, "gen_status");
        ASSERT_EQ(maps.size(), restarted ? 2u : 1u);
        const Json& map = maps[0];
        // Player 2 built the same stones and bricks and then followed every change: the brick at (1, 4)
        // and everything else shows exactly as on player 1.
        ASSERT_EQ(map["tileBank"].size(), static_cast<std::size_t>(bomber::grid::cell_count));
        for (int i = 0; i < bomber::grid::cell_count; ++i) {
            EXPECT_EQ(map["tileBank"][i]["shown"].get<bool>(), static_cast<bool>(p1_shown[i]))
                << "cell " << i;
            if (p1_names[static_cast<std::size_t>(i)] == "nomoveB_stone") {
                EXPECT_EQ(map["tileBank"][i]["name"], "nomoveB_stone") << "cell " << i;
            }
        }
        const std::string brick_1_4 = p1_names[bomber::grid::index(1, 4)];
        EXPECT_EQ(map["tileBank"][bomber::grid::index(1, 4)]["shown"].get<bool>(),
                  brick_1_4.rfind("canmoveB_", 0) == 0)
            << "the brick at (1, 4) went (or left its item): " << brick_1_4;
        for (const Json& copy : map["list_Enemy"])
            EXPECT_TRUE(copy.is_null()) << "every enemy died on both screens";
        EXPECT_EQ(map["enemies_died"], 6) << "each death once";
        std::vector<Json> p2 = states_with(outcome, "bombs_seen");
        ASSERT_EQ(p2.size(), restarted ? 3u : 2u);
        EXPECT_EQ(p2[0]["bombs_seen"], 1) << "player 1's one bomb, once";
        EXPECT_EQ(p2[0]["pieces_seen"], pieces_of_first_bomb) << "every piece of its explosion, once";
        EXPECT_EQ(p2[0]["bricks_seen"], 1);
        // Player 2 was caught in the flame of its own bomb, which player 1's device exploded.
        EXPECT_TRUE(p2[1]["player_2_die_status"].get<bool>());
        EXPECT_TRUE(p2[1]["die_staus"].get<bool>()) << "its death was published";
        EXPECT_EQ(p2[1]["bombs_placed"], 1);
        std::vector<Json> match = states_with(outcome, "p2_win_or_loose");
        ASSERT_EQ(match.size(), 1u);
        EXPECT_EQ(match[0]["p2_win_or_loose"], "loose");
        EXPECT_EQ(match[0]["player_2_bomb_count"], 0) << "its bomb figure gave its count back";
        EXPECT_EQ(p1_result, "win");
    }

    /// After a restart: one new map on both devices, none of the first match's bombs or bricks.
    void expect_one_map_after_restart() {
        std::vector<Json> maps = states_with(outcome, "gen_status");
        ASSERT_EQ(maps.size(), 2u) << "each match printed its map once";
        ASSERT_EQ(second_names.size(), static_cast<std::size_t>(bomber::grid::cell_count));
        const Json& map = maps[1];
        ASSERT_EQ(map["tileBank"].size(), static_cast<std::size_t>(bomber::grid::cell_count));
        int differ = 0;
        for (int i = 0; i < bomber::grid::cell_count; ++i) {
            const std::string& name = second_names[static_cast<std::size_t>(i)];
            const bool shown = second_shown[static_cast<std::size_t>(i)];
            // A fresh map: no brick of the first match has gone on either side.
            const bool stone = name == "nomoveB_stone";
            const bool brick = name.rfind("canmoveB_", 0) == 0;
            EXPECT_EQ(map["tileBank"][i]["shown"].get<bool>(), shown) << "cell " << i;
            EXPECT_EQ(map["tileBank"][i]["name"] == "nomoveB_stone", stone) << "cell " << i;
            if (brick) {
                EXPECT_TRUE(shown) << "cell " << i;
            }
            if (map["tileBank"][i]["name"] != maps[0]["tileBank"][i]["name"])
                ++differ;
        }
        std::vector<Json> p2 = states_with(outcome, "bombs_seen");
        ASSERT_EQ(p2.size(), 3u);
        EXPECT_EQ(p2[2]["bombs_seen"], 0) << "no bomb of the first match reached the new one";
        EXPECT_EQ(p2[2]["bricks_seen"], 0);
        EXPECT_EQ(p2[2]["bombs_placed"], 0);
        EXPECT_FALSE(p2[2]["player_2_die_status"].get<bool>());
        EXPECT_EQ(bombs_after_restart, 0) << "player 2's old bomb came back to player 1";
        RecordProperty("cells_differing_from_first_map", differ);
    }

    test::TempDir root, player2_dir, secrets;
    std::unique_ptr<test::RedisProcess> redis;
    std::unique_ptr<test::ServerProcess> server, server_b;
    std::unique_ptr<test::LoopbackProxy> proxy;
    std::unique_ptr<test::TestWorld> world;
    test::KabloomOutcome outcome;
    std::string map_text;
    int pieces_of_first_bomb = 0;
    std::vector<char> p1_shown;
    std::vector<std::string> p1_names;
    std::string p1_result;
    std::vector<char> second_shown;
    std::vector<std::string> second_names;
    int bombs_after_restart = -1;
    bool restarted = false;
};

TEST_F(BattleMatchTest, PlayerOneWinsWhenPlayerTwoStandsInAFlame) {
    play(Route::direct);
    expect_a_whole_match();
}

TEST_F(BattleMatchTest, AQuickRestartOfTheSamePairPlaysOnOneMap) {
    play(Route::direct, {}, {}, true);
    expect_a_whole_match();
    expect_one_map_after_restart();
}

TEST_F(BattleMatchTest, AServerHeldForFiveSecondsLosesAndDoublesNothing) {
    // While player 2's bomb lies on player 1's device every reply is held for 5 s; both devices play on
    // meanwhile (the bomb explodes during the hold, and its flames reach player 2 afterwards).
    play(Route::proxied, [&] {
        proxy->pause();
        step_for(5);
        proxy->resume();
    });
    expect_a_whole_match();
}

TEST_F(BattleMatchTest, OneReplyInTenLostLosesAndDoublesNothing) {
    play(Route::proxied, {}, [](test::LoopbackProxy& p) {
        // The play files' requests (the lobby's own are not this test's matter).
        p.drop_replies(1 << 20, test::every_nth_play_request(10));
    });
    expect_a_whole_match();
    EXPECT_GT(proxy->dropped(), 0);
}

TEST_F(BattleMatchTest, PlayerOnesServerKilledAndRestartedLosesAndDoublesNothing) {
    if (!test::RedisProcess::available())
        GTEST_SKIP() << test::RedisProcess::missing_reason();
    // While player 2's bomb lies on player 1's device, player 1's server dies without a word, taking any
    // request in flight with it; player 1 plays on for 2 s (the bomb explodes meanwhile, its flames
    // waiting to be published), then the server comes back on the same port and Redis. Player 2 stays on
    // its own server throughout.
    play(Route::two_servers, [&] {
        const std::uint16_t port = server->port();
        server->stop_with(SIGKILL);
        step_for(2);
        std::vector<std::string> args = server_args();
        args.insert(args.end(), {"--port", std::to_string(port)});
        server = std::make_unique<test::ServerProcess>(root.path(), args);
    });
    expect_a_whole_match();
}

}  // namespace
}  // namespace kb::battle

// Player 1's map write (R8) against the fake battle server: a write the server refuses with a failure
// status is sent again until it is taken; one taken is sent once.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "battle/battle_module.h"
#include "battle/exchange/battle_requests.h"
#include "battle/match/real_round/player_1_gen_stone.h"
#include "session/session_test_support.h"
#include "support/fake_battle_server.h"

namespace kb::battle {
namespace {

using session::test::session;
using test::FakeReply;
using test::FakeRequest;

const std::string kPrefix = "b1x";
const std::string kMapFile = kPrefix + suffixes::kMap;

struct Refusal {
    const char* name;
    int status;    ///< the answer to the first map write (200: taken)
    int refusals;  ///< how many first writes get it
    int writes;    ///< map writes expected in all
};

class MapWriteTest : public ::testing::TestWithParam<Refusal> {
  protected:
    MapWriteTest()
        : world(5, [this](ServiceBundleConfig& c) { c.services.battle_server = server.base_url(); }) {
        session::test::prepare(world);
        register_module(world.engine);
        world.engine.load_scene_now("Home");
        world.step();
        session().filename_multi = kPrefix;
    }

    int map_writes() const {
        int n = 0;
        for (const FakeRequest& r : server.requests())
            n += r.path == scripts::kWriteOver && r.field("filename") == kMapFile;
        return n;
    }

    test::FakeBattleServer server;
    test::TestWorld world;
};

TEST_P(MapWriteTest, ARefusedMapWriteIsSentAgainAndATakenOneOnce) {
    const Refusal c = GetParam();
    auto refused = std::make_shared<int>(0);
    server.answer_with([c, refused](const FakeRequest& r) -> std::optional<FakeReply> {
        if (r.path == scripts::kWriteOver && r.field("filename") == kMapFile && *refused < c.refusals) {
            ++*refused;
            return FakeReply{c.status, "store full"};
        }
        return std::nullopt;
    });
    world.engine.load_scene_now("play_multi");
    world.step();
    player_1_gen_stone* gen = player_1_gen_stone::instances.get();
    ASSERT_NE(gen, nullptr);
    gen->generate();
    for (int i = 0; i < 2000 && !(gen->map_sent && server.file(kMapFile) == gen->map_text()); ++i) {
        world.step();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(gen->map_sent);
    EXPECT_EQ(server.file(kMapFile), gen->map_text());
    world.step(60);
    EXPECT_EQ(map_writes(), c.writes);
}

INSTANTIATE_TEST_SUITE_P(Answers, MapWriteTest,
                         ::testing::Values(Refusal{"taken", 200, 0, 1}, Refusal{"store_full", 503, 1, 2},
                                           Refusal{"refused_twice", 500, 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kb::battle

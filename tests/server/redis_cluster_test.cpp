// The Redis Cluster client: key slots as Redis computes them, and a store that follows a cluster's slots
// as they move and its masters as they fail, against a real local cluster.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hash_slot.h"
#include "redis_cluster_router.h"
#include "redis_store.h"
#include "support/redis_cluster.h"

namespace kb::server {
namespace {

// Slots as a Redis 7.0 node's CLUSTER KEYSLOT gives them.
TEST(HashSlotTest, MatchesRedisForPlainAndTaggedKeys) {
    struct Case {
        const char* key;
        std::uint16_t slot;
    };
    const Case cases[] = {
        {"123456789", 12739},  // the CRC16 check value 0x31C3
        {"foo", 12182},
        {"bar", 5061},
        {"", 0},
        {"{user1000}.following", 3443},  // a tag hashes alone ...
        {"user1000", 3443},
        {"foo{bar}{zap}", 5061},  // ... and only the first one
        {"foo{}{bar}", 8363},     // an empty tag counts as none: the whole key
        {"{}", 15257},
        {"foo{{bar}}zap", 4015},          // the tag runs to the first "}": "{bar"
        {"a{b", 13340},                   // an unclosed "{" is no tag
        {"kabloom:battle:{b1x}", 15408},  // a battle and its roles share a slot
        {"kabloom:roles:{b1x}", 15408},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hash_slot(c.key), c.slot) << c.key;
}

class ClusterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!kb::test::RedisCluster::available())
            GTEST_SKIP() << kb::test::RedisCluster::missing_reason();
        cluster = std::make_unique<kb::test::RedisCluster>();
        for (int port : cluster->ports())
            seeds.push_back(*RedisAddress::parse("127.0.0.1:" + std::to_string(port)));
        store = RedisStore::cluster(seeds, 900);
        router = std::make_unique<RedisClusterRouter>(seeds);
    }

    static std::string key_of(const DataFile& file) { return "kabloom:battle:{" + file.prefix + "}"; }
    static int port_of(const std::string& node) { return std::stoi(node.substr(node.rfind(':') + 1)); }

    /// Another battle whose keys share the slot of `file`'s.
    static DataFile neighbour_of(const DataFile& file) {
        for (int n = 0;; ++n) {
            DataFile other{"b1near" + std::to_string(n), file.suffix};
            if (hash_slot(key_of(other)) == hash_slot(key_of(file)))
                return other;
        }
    }

    /// The port of a master other than the one on `port` (0 when there is none).
    int other_master(int port) const {
        for (std::uint16_t slot = 0; slot < kHashSlots; slot += 1000) {
            if (int owner = port_of(router->master_of(slot)); owner != port)
                return owner;
        }
        return 0;
    }

    std::string read(const DataFile& file) {
        std::string out;
        EXPECT_EQ(store->read(file, out), StoreStatus::ok) << file.name();
        return out;
    }

    /// Waits, within bounds, until `done` holds.
    template <typename Done>
    static bool eventually(Done done) {
        for (int i = 0; i < 300; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::unique_ptr<kb::test::RedisCluster> cluster;
    std::vector<RedisAddress> seeds;
    std::unique_ptr<RedisStore> store;
    std::unique_ptr<RedisClusterRouter> router;
};

// A slot moved by hand, as an operator adding a master does: while it moves, a battle not yet moved is
// still found on the old master and a new one lands on the new master (ASK); once moved, both are found
// there (MOVED), and the scripts are loaded anew on the node that had not seen them.
TEST_F(ClusterTest, FollowsASlotWhileItMovesAndAfter) {
    DataFile old_battle{"b1moving", 2};
    DataFile new_battle = neighbour_of(old_battle);
    const std::uint16_t slot = hash_slot(key_of(old_battle));
    const int from = port_of(router->master_of(slot));
    const int to = other_master(from);
    ASSERT_NE(to, 0);
    ASSERT_EQ(store->write_over(old_battle, "before"), StoreStatus::ok);

    const std::string s = std::to_string(slot);
    ASSERT_EQ(kb::test::ask_redis(to, "CLUSTER SETSLOT " + s + " IMPORTING " + cluster->node_id(from)),
              "+OK\r\n");
    ASSERT_EQ(kb::test::ask_redis(from, "CLUSTER SETSLOT " + s + " MIGRATING " + cluster->node_id(to)),
              "+OK\r\n");
    EXPECT_EQ(read(old_battle), "before") << "still on the old master";
    ASSERT_EQ(store->write_over(new_battle, "during"), StoreStatus::ok) << "sent on with ASKING";
    EXPECT_EQ(read(new_battle), "during");
    EXPECT_EQ(router->master_of(slot), "127.0.0.1:" + std::to_string(from)) << "an ASK leaves the map";

    ASSERT_EQ(kb::test::ask_redis(from, "MIGRATE 127.0.0.1 " + std::to_string(to) + " \"\" 0 5000 KEYS " +
                                            key_of(old_battle)),
              "+OK\r\n");
    for (int port : cluster->ports())
        kb::test::ask_redis(port, "CLUSTER SETSLOT " + s + " NODE " + cluster->node_id(to));
    EXPECT_EQ(read(old_battle), "before") << "found after MOVED";
    EXPECT_EQ(read(new_battle), "during");
    ASSERT_EQ(store->write_over(old_battle, "after"), StoreStatus::ok);
    EXPECT_EQ(read(old_battle), "after");
}

// A slot moved while a device appends to a battle on it without pause: every append the store answered is
// in the file once, in order (the device repeats a refused one with the same batch number, as the game does).
TEST_F(ClusterTest, ASlotMovedUnderRunningAppendsLosesAndDoublesNothing) {
    DataFile battle{"b1inflight", 3};
    const std::uint16_t slot = hash_slot(key_of(battle));
    const int from = port_of(router->master_of(slot));
    const int to = other_master(from);
    ASSERT_NE(to, 0);
    constexpr int kAppends = 3000;
    std::atomic<int> appended{0};
    std::atomic<bool> gave_up{false};
    std::thread writer([&] {
        for (int batch = 1; batch <= kAppends && !gave_up; ++batch) {
            int tries = 0;
            std::string piece = "+";  // appended: GCC 12 at -O3 misreads "+" + ... as an overlapping copy
            piece.append(std::to_string(batch));
            while (store->append(battle, piece, Numbered{"device-a", std::uint64_t(batch)}) !=
                   StoreStatus::ok) {
                if (++tries == 200) {
                    gave_up = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ++appended;
        }
    });
    ASSERT_TRUE(eventually([&] { return appended >= 50; }));
    const std::string s = std::to_string(slot);
    EXPECT_EQ(kb::test::ask_redis(to, "CLUSTER SETSLOT " + s + " IMPORTING " + cluster->node_id(from)),
              "+OK\r\n");
    EXPECT_EQ(kb::test::ask_redis(from, "CLUSTER SETSLOT " + s + " MIGRATING " + cluster->node_id(to)),
              "+OK\r\n");
    const int before_move = appended;
    EXPECT_TRUE(eventually([&] { return appended >= before_move + 50 || appended == kAppends; }))
        << "appends go on while it moves";
    EXPECT_EQ(kb::test::ask_redis(
                  from, "MIGRATE 127.0.0.1 " + std::to_string(to) + " \"\" 0 5000 KEYS " + key_of(battle)),
              "+OK\r\n");
    const int after_migrate = appended;
    EXPECT_TRUE(eventually([&] { return appended >= after_migrate + 50 || appended == kAppends; }));
    for (int port : cluster->ports())
        kb::test::ask_redis(port, "CLUSTER SETSLOT " + s + " NODE " + cluster->node_id(to));
    writer.join();
    ASSERT_FALSE(gave_up) << "an append was refused 200 times";
    std::string expected;
    for (int batch = 1; batch <= kAppends; ++batch)
        expected.append("+").append(std::to_string(batch));
    EXPECT_EQ(read(battle), expected);
    ASSERT_TRUE(router->refresh());
    EXPECT_EQ(router->master_of(slot), "127.0.0.1:" + std::to_string(to));
}

// The operators' census adds up every master's battles, spread over the cluster by their prefixes.
TEST_F(ClusterTest, TheCensusCountsTheBattlesOfEveryMaster) {
    std::set<std::string> masters;
    for (int n = 0; n < 12; ++n) {
        DataFile battle{"b1census" + std::to_string(n), 0};
        ASSERT_EQ(store->write_over(battle, "map"), StoreStatus::ok);
        masters.insert(router->master_of(hash_slot(key_of(battle))));
    }
    ASSERT_EQ(masters.size(), 3u) << "the battles fell on every master";
    std::string reply;
    ASSERT_EQ(store->slot_first(4, "device-a", "b4waiting", reply), StoreStatus::ok);
    StoreCensus census;
    ASSERT_EQ(store->census(census), StoreStatus::ok);
    EXPECT_EQ(census.battles_live, 12u);
    EXPECT_EQ(census.players_waiting, 1u);
}

// The battle budget on a cluster: its key lives on one master of its own choosing, every store of the
// cluster counts against it, and a join keeps its roles with its battle (a second step, on the battle's
// master) while taking no room.
TEST_F(ClusterTest, TheBudgetIsSharedAndAJoinKeepsItsRolesWithItsBattle) {
    BattleLimits limits;
    limits.max_battles = 2;
    auto one = RedisStore::cluster(seeds, 900, limits);
    auto two = RedisStore::cluster(seeds, 900, limits);
    std::string reply;
    ASSERT_EQ(one->slot_first(1, "dev-a", "b1budget", reply), StoreStatus::ok);
    EXPECT_EQ(reply, "wait+b1budget");
    ASSERT_EQ(two->slot_first(2, "dev-b", "b2budget", reply), StoreStatus::ok);
    EXPECT_EQ(reply, "wait+b2budget");
    EXPECT_EQ(one->slot_first(3, "dev-c", "b3budget", reply), StoreStatus::full);
    EXPECT_EQ(two->write_over(DataFile{"b4uncounted", 0}, "map"), StoreStatus::full);
    ASSERT_EQ(two->slot_first(1, "dev-d", "b1other", reply), StoreStatus::ok);
    EXPECT_EQ(reply, "join+b1budget") << "a join takes no room";
    std::optional<BattleRoles> roles;
    ASSERT_EQ(one->roles("b1budget", roles), StoreStatus::ok);
    ASSERT_TRUE(roles);
    EXPECT_EQ(roles->player_1, "dev-a");
    EXPECT_EQ(roles->player_2, "dev-d");
    StoreCensus census;
    ASSERT_EQ(one->census(census), StoreStatus::ok);
    EXPECT_EQ(census.battles_held, 2u);
    EXPECT_EQ(census.players_waiting, 1u);
}

// A master killed outright: its battles answer "unavailable" at once, never a hang, until its replica has
// taken over; then the battle goes on there with what was written before.
TEST_F(ClusterTest, AKilledMasterIsUnavailableUntilItsReplicaTakesOver) {
    DataFile battle{"b1failing", 3};
    ASSERT_EQ(store->append(battle, "#one", std::nullopt), StoreStatus::ok);
    const std::uint16_t slot = hash_slot(key_of(battle));
    const std::string master = router->master_of(slot);
    // The append reached the replica before the kill.
    ASSERT_TRUE(
        eventually([&] { return kb::test::ask_redis(port_of(master), "WAIT 1 100").rfind(":1", 0) == 0; }));
    cluster->kill_node(port_of(master));
    EXPECT_EQ(store->append(battle, "#two", std::nullopt), StoreStatus::unavailable);
    ASSERT_TRUE(eventually([&] { return store->append(battle, "#two", std::nullopt) == StoreStatus::ok; }))
        << "no replica took over";
    ASSERT_TRUE(router->refresh());
    EXPECT_NE(router->master_of(slot), master) << "the map names the new master";
    EXPECT_EQ(read(battle), "#one#two") << "a refused append never ran";
}

// A replica stopped: its master's writes are answered "unavailable" while the map still counts the replica
// (they may not outlive a failover), and at once again when the map counts it out. The client's batch
// numbers take each repeated append once.
TEST_F(ClusterTest, AStoppedReplicaHoldsAnswersBackUntilTheMapCountsItOut) {
    DataFile battle{"b1replica", 3};
    auto append = [&](const std::string& text, std::uint64_t batch) {
        return store->append(battle, text, Numbered{"device-a", batch});
    };
    ASSERT_EQ(append("#one", 1), StoreStatus::ok);
    const int master = port_of(router->master_of(hash_slot(key_of(battle))));
    const int replica = cluster->replica_of(master);
    ASSERT_NE(replica, 0);
    cluster->kill_node(replica);
    EXPECT_EQ(append("#two", 2), StoreStatus::unavailable) << "the WAIT counted one replica short";
    ASSERT_TRUE(eventually([&] { return append("#two", 2) == StoreStatus::ok; }));
    EXPECT_EQ(append("#three", 3), StoreStatus::ok);
    EXPECT_EQ(read(battle), "#one#two#three");
}

}  // namespace
}  // namespace kb::server

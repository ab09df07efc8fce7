/*
 * Turns the name of a store into running Redis servers and then into server options. start must
 * come before add_server_args, which reads the fields start has set.
 */
#include "support/test_store.h"

#include "support/redis_cluster.h"

namespace kb::test {

std::string TestStore::start(const std::string& kind) {
    if (kind == "redis") {
        if (!RedisProcess::available())
            return RedisProcess::missing_reason();
        redis = std::make_unique<RedisProcess>();
    } else if (kind == "cluster") {
        if (!RedisCluster::available())
            return RedisCluster::missing_reason();
        // Built on first use and kept until the program exits, so flush clears what an earlier
        // test left.
        static RedisCluster cluster;
        cluster.flush();
        cluster_seeds = cluster.seeds();
    }
    // Other kinds, such as "memory", set no field here, so a fresh store adds no options.
    return {};
}

void TestStore::add_server_args(std::vector<std::string>& args) const {
    if (redis)
        args.insert(args.end(), {"--redis", redis->address()});
    if (!cluster_seeds.empty()) {
        // The longest wait for the replicas: a loaded test machine is no failover.
        args.insert(args.end(), {"--redis-cluster", cluster_seeds, "--redis-wait-ms", "900"});
    }
}

}  // namespace kb::test

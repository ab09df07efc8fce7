#pragma once

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kb::test {

/// A private Redis Cluster of three masters and three replicas on loopback ports, brought up by
/// `scripts/redis-cluster.sh` in a temporary folder and taken down at the end. Tests that need it skip,
/// saying why, when `redis-server` or `redis-cli` is not installed.
///
///     if (!kb::test::RedisCluster::available()) GTEST_SKIP() << kb::test::RedisCluster::missing_reason();
///     kb::test::RedisCluster cluster;
///     std::string seeds = cluster.seeds();               // "127.0.0.1:P1,127.0.0.1:P2,..."
class RedisCluster {
  public:
    /// Starts it on free ports; throws when it does not come up.
    RedisCluster();
    ~RedisCluster();
    RedisCluster(const RedisCluster&) = delete;
    RedisCluster& operator=(const RedisCluster&) = delete;

    static bool available();
    static std::string missing_reason() {
        return "redis-server or redis-cli is not installed (Debian package redis-server)";
    }

    /// Every node's "127.0.0.1:PORT", joined with commas, as `kabloom-server --redis-cluster` takes them.
    std::string seeds() const;
    /// The nodes' ports, the three first masters when started.
    const std::vector<int>& ports() const { return ports_; }
    /// Removes every key from every master (a replica refuses, and follows its master).
    void flush();
    /// Ends the node on `port` with SIGKILL, as a crash would.
    void kill_node(int port);
    /// The node's id in the cluster.
    std::string node_id(int port) const;
    /// The port of a replica of the master on `master_port` (0 when it has none).
    int replica_of(int master_port) const;

  private:
    TempDir dir_;
    std::vector<int> ports_;
};

/// Sends `command` (inline form) to the Redis on 127.0.0.1:`port` and returns the start of its reply (empty
/// when it cannot be reached).
std::string ask_redis(int port, const std::string& command);

}  // namespace kb::test

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/redis_process.h"

namespace kb::test {

/// Where a test's kabloom-server keeps its battles, by the name a parameterised test gives it: "memory" (the
/// server's own), "redis" (a private Redis) or "cluster" (one Redis Cluster for the whole test program,
/// its masters emptied before each test that uses it).
struct TestStore {
    std::unique_ptr<RedisProcess> redis;  ///< set on "redis"; a test may stop, start or replace it
    std::string cluster_seeds;            ///< set on "cluster"

    /// Starts what `kind` needs; the reason it cannot run on this machine, or empty when it runs.
    std::string start(const std::string& kind);
    /// Appends the server options that put the server on this store.
    void add_server_args(std::vector<std::string>& args) const;
};

}  // namespace kb::test

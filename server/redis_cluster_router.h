#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "battle_store.h"
#include "hash_slot.h"
#include "redis_address.h"
#include "redis_node_link.h"

namespace kb::server {

/// Sends commands to a Redis Cluster: each to the master that owns its key's slot, over that master's link.
/// The slot map is read from a node (CLUSTER SHARDS, or CLUSTER SLOTS where that is not known) and read again
/// after a connection error, MOVED, CLUSTERDOWN or TRYAGAIN, and every few seconds; an ASK redirection sends
/// ASKING and the command to the node named, leaving the map as it is.
///
/// A command whose master cannot be reached fails at once (null), never waits for the cluster to mend.
class RedisClusterRouter {
  public:
    /// Makes the link to one node, given its address and how many replicas its batches wait for.
    using LinkFactory = std::function<std::unique_ptr<RedisNodeLink>(const RedisAddress&, BatchWait)>;
    /// How long a slot map is trusted before it is read again.
    static constexpr Millis kRefreshEvery = 5'000;

    /// `seeds`: nodes to ask for the map (one reachable is enough). Reads the map once at once; a cluster
    /// that cannot be reached then is tried again on the first command. With `wait_ms`, every batch sent to
    /// a master is followed by a WAIT for its live replicas (as the map counts them) of at most that long,
    /// and a batch they did not all take within it fails, so that nothing answered is lost in a failover.
    explicit RedisClusterRouter(std::vector<RedisAddress> seeds, int wait_ms = 0, LinkFactory make_link = {});
    ~RedisClusterRouter();
    RedisClusterRouter(const RedisClusterRouter&) = delete;
    RedisClusterRouter& operator=(const RedisClusterRouter&) = delete;

    /// Sends `parts` (a command about keys of slot `slot`) and returns its reply, following redirections:
    /// null when the slot's master cannot be reached or the cluster keeps redirecting.
    RedisReplyPtr call(std::uint16_t slot, const std::vector<std::string_view>& parts);
    /// Sends `parts` to some master (a command about no key).
    RedisReplyPtr call_any(const std::vector<std::string_view>& parts);
    /// Sends `parts` to every master in the map; one reply each (null for a master that did not answer).
    std::vector<RedisReplyPtr> call_each(const std::vector<std::string_view>& parts);
    /// Reads the slot map now; true when a node gave one.
    bool refresh();
    /// The "host:port" of the master that owns `slot` in the map now (empty when none).
    std::string master_of(std::uint16_t slot) const;
    /// The live replicas of the master that owns `slot`, as the map says.
    int replicas_of(std::uint16_t slot) const;
    /// The live replicas of the master "host:port" (0 for a node that is no master in the map).
    int replicas_of_master(const std::string& name) const;
    /// Batches sent on every link so far.
    std::uint64_t round_trips() const;

  private:
    struct Node {
        std::string name;  ///< "host:port"
        RedisAddress address;
        std::unique_ptr<RedisNodeLink> link;
    };
    struct Shard {
        std::string master;  ///< "host:port"
        int replicas = 0;    ///< replicas online
        std::vector<std::pair<int, int>> ranges;
    };

    /// The address of the node "host:port", with the seeds' password.
    std::optional<RedisAddress> address_of(const std::string& name) const;
    /// The node named "host:port", made on first use.
    Node* node(const std::string& name);
    Node* master_node(std::uint16_t slot);
    /// Reads the map from the node at `address`; true when it gave one.
    bool read_map(const RedisAddress& address);
    bool refresh_locked();
    void refresh_if_stale();
    /// Notes that `master` owns `slot`, as a MOVED said.
    void point(std::uint16_t slot, const std::string& master);
    void install(const std::vector<Shard>& shards);

    const std::vector<RedisAddress> seeds_;
    const int wait_ms_;
    const LinkFactory make_link_;
    mutable std::shared_mutex mutex_;  ///< guards the map below and `nodes_`
    std::map<std::string, std::unique_ptr<Node>> nodes_;
    std::array<std::int16_t, kHashSlots> owner_{};  ///< index into `masters_`, -1 for none
    std::vector<std::string> masters_;
    std::vector<int> replicas_;
    std::mutex refreshing_;
    std::atomic<Millis> refreshed_at_{0};
};

}  // namespace kb::server

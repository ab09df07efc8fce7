#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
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
/// No command waits on the thread that sends it: a reply goes to its completion from the node's connection,
/// a redirection is followed from there, and what may block (reading the map, linking to a node not yet
/// known, the pause a TRYAGAIN asks for) is done by the router's own thread, which then sends on. A command
/// sent after a connection error waits there for the map to be read again, as the first after a failover
/// should; one sent while the map is merely old goes at once and the map is read beside it.
///
/// A command whose master cannot be reached fails (null), never waits for the cluster to mend.
class RedisClusterRouter {
  public:
    using Done = RedisNodeLink::Done;
    /// Makes the link to one node, given its address and how many replicas its writes wait for.
    using LinkFactory = std::function<std::unique_ptr<RedisNodeLink>(const RedisAddress&, BatchWait)>;
    /// How long a slot map is trusted before it is read again.
    static constexpr Millis kRefreshEvery = 5'000;

    /// `seeds`: nodes to ask for the map (one reachable is enough). Reads the map once at once; a cluster
    /// that cannot be reached then is tried again on the first command. With `wait_ms`, every write to a
    /// master is followed by a WAIT for its live replicas (as the map counts them) of at most that long, and
    /// the commands of a write they did not all take within it fail, so that nothing answered is lost in a
    /// failover. `connections`: the pipelined connections to each node.
    explicit RedisClusterRouter(std::vector<RedisAddress> seeds, int wait_ms = 0, LinkFactory make_link = {},
                                std::size_t connections = 1);
    /// Fails the commands still waiting for the router's thread.
    ~RedisClusterRouter();
    RedisClusterRouter(const RedisClusterRouter&) = delete;
    RedisClusterRouter& operator=(const RedisClusterRouter&) = delete;

    /// Sends `command` (RESP-encoded, about keys of slot `slot`); `done` gets its reply, redirections
    /// followed: null when the slot's master cannot be reached or the cluster keeps redirecting.
    /// `large`: its reply is likely large.
    void send(std::uint16_t slot, std::string command, Done done, bool large = false);
    /// Sends `command` (about no key) to some master, the next when one does not answer.
    void send_any(std::string command, Done done);
    /// Sends `command` to the master "host:port" (null when it cannot be reached).
    void send_to(const std::string& master, std::string command, Done done);
    /// The masters in the map now, "host:port" each.
    std::vector<std::string> masters() const;
    /// Reads the slot map now; true when a node gave one.
    bool refresh();
    /// The "host:port" of the master that owns `slot` in the map now (empty when none).
    std::string master_of(std::uint16_t slot) const;
    /// The live replicas of the master that owns `slot`, as the map says.
    int replicas_of(std::uint16_t slot) const;
    /// The live replicas of the master "host:port" (0 for a node that is no master in the map).
    int replicas_of_master(const std::string& name) const;
    /// Writes on every link so far.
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
    /// One command on its way, with the redirections it has followed.
    struct Trip;

    /// The address of the node "host:port", with the seeds' password.
    std::optional<RedisAddress> address_of(const std::string& name) const;
    /// The node named "host:port", linked on first use (which connects, so may block).
    Node* node(const std::string& name);
    /// The node named "host:port" when it is linked already.
    Node* linked(const std::string& name) const;
    /// Reads the map from the node at `address`; true when it gave one.
    bool read_map(const RedisAddress& address);
    bool refresh_locked();
    /// Links every master of the map not linked yet.
    void link_masters();
    /// Sends the trip's command on (or hands it to the router's thread where that may block).
    void go(const std::shared_ptr<Trip>& trip, bool may_block);
    void answered(const std::shared_ptr<Trip>& trip, redisReply* reply);
    /// Runs `task` on the router's thread after `delay` ms (at once, here, once the router stops).
    void later(std::function<void()> task, Millis delay = 0);
    void run_tasks();
    bool stopping();
    /// Notes that `master` owns `slot`, as a MOVED said.
    void point(std::uint16_t slot, const std::string& master);
    void install(const std::vector<Shard>& shards);

    const std::vector<RedisAddress> seeds_;
    const int wait_ms_;
    const LinkFactory make_link_;
    const std::size_t connections_;
    mutable std::shared_mutex mutex_;  ///< guards the map below and `nodes_`
    std::map<std::string, std::unique_ptr<Node>> nodes_;
    std::array<std::int16_t, kHashSlots> owner_{};  ///< index into `masters_`, -1 for none
    std::vector<std::string> masters_;
    std::vector<int> replicas_;
    std::mutex refreshing_;
    std::atomic<Millis> refreshed_at_{0};  ///< 0: read the map before the next command
    std::atomic<Millis> tried_at_{0};      ///< the last reading of the map, whether it gave one or not
    std::atomic<bool> refresh_queued_{false};

    std::mutex tasks_mutex_;  ///< guards the tasks and `stopping_`
    std::condition_variable tasks_wake_;
    std::multimap<Millis, std::function<void()>> tasks_;  ///< by when each is due (steady clock)
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace kb::server

/*
 * Sends each Redis command to the cluster node that holds its hash slot, and follows slots as they
 * move. `send` wraps the command in a trip, `go` picks a node from the slot map, and `answered`
 * either hands the reply to the caller or sends the trip round again. Blocking work, such as
 * connecting or reading the map, goes through `later` to the router's own thread. A
 * `refreshed_at_` of 0 marks the map as suspect, so that a new command has it read first. `mutex_`
 * guards the map and links, `tasks_mutex_` the queue, `refreshing_` the readings.
 */
#include "redis_cluster_router.h"

#include <hiredis/hiredis.h>

#include <chrono>

namespace kb::server {

namespace {

/// Redirections followed for one command before it fails: a slot moves once at a time.
constexpr int kMaxHops = 5;
// Each pause uses up a hop, so a slot that stays half moved fails its command after at most 5 * 20
// = 100 ms of pauses.
constexpr Millis kTryAgainPause = 20;
/// After a reading of the map that failed, commands go with the map they have for this long.
constexpr Millis kReadAgainAfter = 100;

/// A reply read on a connection of the router's own, freed with it.
struct ReplyFree {
    void operator()(redisReply* reply) const {
        if (reply)
            freeReplyObject(reply);
    }
};
using ReplyPtr = std::unique_ptr<redisReply, ReplyFree>;

bool starts_with(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// The view points into the reply and lives no longer than it; nil, integers and arrays give an
// empty text.
std::string_view text_of(const redisReply& reply) {
    return reply.type == REDIS_REPLY_STRING || reply.type == REDIS_REPLY_STATUS ||
                   reply.type == REDIS_REPLY_ERROR
               ? std::string_view(reply.str, reply.len)
               : std::string_view{};
}

// An IPv6 host gets no brackets: "::1" and 6381 give "::1:6381", which `RedisAddress::parse` still
// splits rightly at the last colon.
std::string name_of(std::string_view host, long long port) {
    return std::string(host) + ":" + std::to_string(port);
}

/// "MOVED 3999 127.0.0.1:6381" or "ASK 3999 127.0.0.1:6381": the node's "host:port".
std::string redirected_to(std::string_view error) {
    std::size_t space = error.rfind(' ');
    return space == std::string_view::npos ? std::string() : std::string(error.substr(space + 1));
}

}  // namespace

// One command on its way, shared by the queued task or completion that carries it next. The
// command text is kept whole because it may have to be sent again to another node.
struct RedisClusterRouter::Trip {
    std::uint16_t slot = 0;
    std::string command;
    Done done;
    bool large = false;
    // Counts the resends after MOVED, ASK and TRYAGAIN alike; 0 means that the command has not
    // been sent on yet.
    int hops = 0;
    bool looked_again = false;  ///< the map was read again for want of the slot's master
    std::string ask_to;         ///< the node an ASK named, for the next hop only
};

RedisClusterRouter::RedisClusterRouter(std::vector<RedisAddress> seeds, int wait_ms, LinkFactory make_link,
                                       std::size_t connections)
    : seeds_(std::move(seeds)),
      wait_ms_(wait_ms),
      make_link_(make_link ? std::move(make_link)
                           : [connections](const RedisAddress& address, BatchWait wait) {
                                 return std::unique_ptr<RedisNodeLink>(
                                     std::make_unique<PipelineNodeLink>(address, std::move(wait), connections));
                             }),
      connections_(connections) {
    // -1 marks a slot without a known master. Should the first reading below fail, all slots stay
    // so and the commands look for a map themselves.
    owner_.fill(-1);
    refresh();
    // Started after the first reading and linking, which therefore run on the constructing thread
    // and can hold it up.
    thread_ = std::thread([this] { run_tasks(); });
}

RedisClusterRouter::~RedisClusterRouter() {
    {
        std::lock_guard lock(tasks_mutex_);
        // Set under the queue's lock, so that the thread cannot check the flag, miss the wake-up
        // and then sleep on.
        stopping_ = true;
    }
    tasks_wake_.notify_one();
    thread_.join();
    // What is left fails at once (a stopping router sends nothing more), then so do the commands out.
    std::multimap<Millis, std::function<void()>> left;
    {
        std::lock_guard lock(tasks_mutex_);
        // Taken out first and run without the lock, because the tasks call `stopping` and `later`,
        // which lock the same mutex.
        left.swap(tasks_);
    }
    for (auto& [due, task] : left)
        task();
    std::map<std::string, std::unique_ptr<Node>> nodes;
    {
        std::unique_lock lock(mutex_);
        // The links are closed outside `mutex_`, so that a completion run by a closing link can
        // still look at the map.
        nodes.swap(nodes_);
    }
    nodes.clear();
}

bool RedisClusterRouter::stopping() {
    std::lock_guard lock(tasks_mutex_);
    return stopping_;
}

// Queues `task` for the router's thread. Once the router is stopping, the task runs at once on the
// caller's thread, without its delay, so that the command in it still gets its answer.
void RedisClusterRouter::later(std::function<void()> task, Millis delay) {
    {
        std::lock_guard lock(tasks_mutex_);
        // Checked under the lock that the destructor sets the flag with: a task is either in the
        // queue the destructor empties or run right here, and none is lost between.
        if (!stopping_) {
            tasks_.emplace(steady_millis() + delay, std::move(task));
            tasks_wake_.notify_one();
            return;
        }
    }
    task();
}

// Runs the tasks one at a time in order of their due time, so a slow connection or map reading
// delays those behind it.
void RedisClusterRouter::run_tasks() {
    std::unique_lock lock(tasks_mutex_);
    while (!stopping_) {
        if (tasks_.empty()) {
            tasks_wake_.wait(lock);
            continue;
        }
        const Millis due = tasks_.begin()->first;
        if (Millis now = steady_millis(); now < due) {
            // A new task wakes this wait too, and the loop then looks at the front again, since
            // the newcomer may be due earlier.
            tasks_wake_.wait_for(lock, std::chrono::milliseconds(due - now));
            continue;
        }
        std::function<void()> task = std::move(tasks_.begin()->second);
        tasks_.erase(tasks_.begin());
        // Unlocked while the task runs, as it may block for long or queue another task.
        lock.unlock();
        task();
        lock.lock();
    }
}

std::optional<RedisAddress> RedisClusterRouter::address_of(const std::string& name) const {
    auto address = RedisAddress::parse(name);
    if (!address || address->unix_socket)
        return std::nullopt;
    // The map names nodes by host and port alone, so each gets the password of the first seed; the
    // nodes have to share it.
    address->password = seeds_.empty() ? std::string() : seeds_.front().password;
    return address;
}

// The pointer stays good after the lock is let go, because a node once linked is kept until the
// router is destroyed.
RedisClusterRouter::Node* RedisClusterRouter::linked(const std::string& name) const {
    std::shared_lock lock(mutex_);
    auto it = nodes_.find(name);
    return it == nodes_.end() ? nullptr : it->second.get();
}

// Finds or makes the link to a node. It may block on connecting, so callers that must not wait use
// `linked` instead.
RedisClusterRouter::Node* RedisClusterRouter::node(const std::string& name) {
    if (Node* known = linked(name))
        return known;
    auto address = address_of(name);
    if (!address)
        return nullptr;
    BatchWait wait;
    if (wait_ms_ > 0)
        wait = {[this, name] { return replicas_of_master(name); }, wait_ms_};
    // Linked outside the lock: it connects, and a command's completion may look at the map meanwhile.
    auto made = std::make_unique<Node>(Node{name, *address, make_link_(*address, std::move(wait))});
    std::unique_lock lock(mutex_);
    // Two threads may have linked the same node at once: the first to get here keeps its link, and
    // the other's is destroyed on return, after the lock is released.
    auto& slot = nodes_[name];
    if (!slot)
        slot = std::move(made);
    return slot.get();
}

// Links ahead of need, so that the first commands find their node without a detour through the
// router's thread. `masters` gives a copy, so the map is not locked while connecting.
void RedisClusterRouter::link_masters() {
    for (const std::string& name : masters())
        node(name);
}

std::vector<std::string> RedisClusterRouter::masters() const {
    std::shared_lock lock(mutex_);
    return masters_;
}

// An empty name means that no master is known, which `go` takes as the sign to read the map again.
// The name is copied because the next `install` replaces the list.
std::string RedisClusterRouter::master_of(std::uint16_t slot) const {
    std::shared_lock lock(mutex_);
    std::int16_t owner = owner_[slot % kHashSlots];
    return owner < 0 ? std::string() : masters_[static_cast<std::size_t>(owner)];
}

int RedisClusterRouter::replicas_of(std::uint16_t slot) const {
    std::shared_lock lock(mutex_);
    std::int16_t owner = owner_[slot % kHashSlots];
    return owner < 0 ? 0 : replicas_[static_cast<std::size_t>(owner)];
}

int RedisClusterRouter::replicas_of_master(const std::string& name) const {
    std::shared_lock lock(mutex_);
    for (std::size_t i = 0; i < masters_.size(); ++i) {
        if (masters_[i] == name)
            return replicas_[i];
    }
    // A name that is no longer a master in the map has no replicas to wait for.
    return 0;
}

std::uint64_t RedisClusterRouter::round_trips() const {
    std::shared_lock lock(mutex_);
    std::uint64_t total = 0;
    for (const auto& [name, node] : nodes_)
        total += node->link->round_trips();
    return total;
}

void RedisClusterRouter::install(const std::vector<Shard>& shards) {
    // `owner_` holds indexes into `masters_` and `replicas_`, which run in step. All three change
    // under one exclusive lock, so a reader cannot use an index from one map in the lists of
    // another.
    std::unique_lock lock(mutex_);
    owner_.fill(-1);
    masters_.clear();
    replicas_.clear();
    for (const Shard& shard : shards) {
        auto index = static_cast<std::int16_t>(masters_.size());
        masters_.push_back(shard.master);
        replicas_.push_back(shard.replicas);
        for (auto [first, last] : shard.ranges) {
            // With shards for 0-5460 and 5461-10922, slot 6000 gets index 1. The bounds come from
            // a reply, so they are clipped to the array; slots that no shard covers stay at -1.
            for (int slot = std::max(first, 0); slot <= last && slot < kHashSlots; ++slot)
                owner_[static_cast<std::size_t>(slot)] = index;
        }
    }
}

// Reads the map over a blocking connection made for this one reading. The map in use is replaced
// only when at least one shard was understood; on failure it stays as it was.
bool RedisClusterRouter::read_map(const RedisAddress& address) {
    std::unique_ptr<redisContext, decltype(&redisFree)> context(
        address.connect(kConnectTimeout, kCommandTimeout), &redisFree);
    if (!context)
        return false;
    std::vector<Shard> shards;
    ReplyPtr reply(static_cast<redisReply*>(redisCommand(context.get(), "CLUSTER SHARDS")));
    if (reply && reply->type == REDIS_REPLY_ARRAY) {
        // Each shard: "slots" [first, last, ...] and "nodes" [[field, value, ...], ...].
        for (std::size_t s = 0; s < reply->elements; ++s) {
            const redisReply& fields = *reply->element[s];
            Shard shard;
            // Fields and values alternate in one flat array, so the step is 2, and a last field
            // without a value is left out.
            for (std::size_t f = 0; fields.type == REDIS_REPLY_ARRAY && f + 1 < fields.elements; f += 2) {
                std::string_view field = text_of(*fields.element[f]);
                const redisReply& value = *fields.element[f + 1];
                if (field == "slots" && value.type == REDIS_REPLY_ARRAY) {
                    // The bounds come in pairs: [0, 100, 200, 300] stands for slots 0-100 and
                    // 200-300.
                    for (std::size_t i = 0; i + 1 < value.elements; i += 2)
                        shard.ranges.emplace_back(static_cast<int>(value.element[i]->integer),
                                                  static_cast<int>(value.element[i + 1]->integer));
                }
                for (std::size_t n = 0;
                     field == "nodes" && value.type == REDIS_REPLY_ARRAY && n < value.elements; ++n) {
                    const redisReply& about = *value.element[n];
                    std::string_view ip, endpoint, role, health;
                    long long port = 0;
                    for (std::size_t a = 0; about.type == REDIS_REPLY_ARRAY && a + 1 < about.elements;
                         a += 2) {
                        std::string_view key = text_of(*about.element[a]);
                        const redisReply& v = *about.element[a + 1];
                        if (key == "ip")
                            ip = text_of(v);
                        else if (key == "endpoint")
                            endpoint = text_of(v);
                        else if (key == "role")
                            role = text_of(v);
                        else if (key == "health")
                            health = text_of(v);
                        else if (key == "port" && v.type == REDIS_REPLY_INTEGER)
                            port = v.integer;
                    }
                    // The preferred endpoint may be empty or "?" when the node does not know it;
                    // the IP address then stands in.
                    std::string_view host = endpoint.empty() || endpoint == "?" ? ip : endpoint;
                    // After a failover the failed master may still be listed as one: the live one wins.
                    if (role == "master" && (shard.master.empty() || health == "online"))
                        shard.master = name_of(host, port);
                    else if (role != "master" && (health == "online" || health == "loading"))
                        ++shard.replicas;  // one still loading counts: it will hold the writes
                }
            }
            // A master without slots is left out, as no key can be routed to it.
            if (!shard.master.empty() && !shard.ranges.empty())
                shards.push_back(std::move(shard));
        }
    } else {
        // An older Redis: CLUSTER SLOTS gives [first, last, [host, port, id], replicas...] per range.
        reply.reset(static_cast<redisReply*>(redisCommand(context.get(), "CLUSTER SLOTS")));
        // Without a reply, or with an error here too, this node has no map to give and
        // `refresh_locked` goes on to the next one.
        if (!reply || reply->type != REDIS_REPLY_ARRAY)
            return false;
        for (std::size_t r = 0; r < reply->elements; ++r) {
            const redisReply& range = *reply->element[r];
            if (range.type != REDIS_REPLY_ARRAY || range.elements < 3 ||
                range.element[2]->type != REDIS_REPLY_ARRAY || range.element[2]->elements < 2)
                continue;
            const redisReply& master = *range.element[2];
            Shard shard;
            shard.master = name_of(text_of(*master.element[0]), master.element[1]->integer);
            // The two bounds and the master are not replicas: a range of 5 elements has 5 - 3 = 2.
            shard.replicas = static_cast<int>(range.elements) - 3;
            shard.ranges.emplace_back(static_cast<int>(range.element[0]->integer),
                                      static_cast<int>(range.element[1]->integer));
            shards.push_back(std::move(shard));
        }
    }
    if (shards.empty())
        return false;
    install(shards);
    return true;
}

// Reads the map and links its masters, blocking for both. The links are made after `refreshing_`
// is released, so that slow connections do not hold up another reading.
bool RedisClusterRouter::refresh() {
    bool read = false;
    {
        std::lock_guard lock(refreshing_);
        read = refresh_locked();
    }
    if (read)
        link_masters();
    return read;
}

// The caller must hold `refreshing_`. The first node that gives a map ends the search.
bool RedisClusterRouter::refresh_locked() {
    // The masters known now first (they see the newest map), then the seeds.
    std::vector<RedisAddress> candidates;
    for (const std::string& name : masters()) {
        if (auto address = address_of(name))
            candidates.push_back(*address);
    }
    candidates.insert(candidates.end(), seeds_.begin(), seeds_.end());
    // Set before the attempts, so `kReadAgainAfter` runs from the start of a reading, however long
    // its connections take to fail.
    tried_at_ = steady_millis();
    for (const RedisAddress& address : candidates) {
        if (read_map(address)) {
            refreshed_at_ = steady_millis();
            return true;
        }
    }
    return false;
}

// Corrects a single slot at once, without waiting for a full reading. A master new to the map is
// added with 0 replicas, a count that stands until the next `install`.
void RedisClusterRouter::point(std::uint16_t slot, const std::string& master) {
    std::unique_lock lock(mutex_);
    std::size_t index = 0;
    while (index < masters_.size() && masters_[index] != master)
        ++index;
    if (index == masters_.size()) {
        masters_.push_back(master);
        replicas_.push_back(0);
    }
    owner_[slot % kHashSlots] = static_cast<std::int16_t>(index);
}

// `done` may run before this returns, for instance when the router is stopping, so a caller must
// not hold a lock that `done` needs.
void RedisClusterRouter::send(std::uint16_t slot, std::string command, Done done, bool large) {
    auto trip = std::make_shared<Trip>();
    trip->slot = slot;
    trip->command = std::move(command);
    trip->done = std::move(done);
    trip->large = large;
    go(trip, false);
}

// Takes a trip to its next node. `may_block` is false on a caller's or a link's thread; work that
// would wait is then queued, and the task calls this again with true.
void RedisClusterRouter::go(const std::shared_ptr<Trip>& trip, bool may_block) {
    // Hops 0 to 4 are sent and the sixth round fails, so two nodes that point at each other cannot
    // keep a command going for ever.
    if (stopping() || trip->hops >= kMaxHops) {
        trip->done(nullptr);
        return;
    }
    if (trip->hops == 0) {
        const Millis now = steady_millis();
        // After a reading that failed at 5000, commands up to 5099 go with the old map, and from
        // 5100 on one of them has it read again. Without this spacing each command would wait on
        // nodes that are down.
        if (refreshed_at_.load() == 0 && now - tried_at_.load() >= kReadAgainAfter) {
            // After an error the map is read before the command goes (the master may have failed over).
            if (!may_block) {
                later([this, trip] { go(trip, true); });
                return;
            }
            std::lock_guard lock(refreshing_);
            // Looked at again under the lock, because another thread may have read the map while
            // this one waited for it.
            if (refreshed_at_.load() == 0 && steady_millis() - tried_at_.load() >= kReadAgainAfter)
                refresh_locked();
        } else if (refreshed_at_.load() != 0 && now - refreshed_at_.load() >= kRefreshEvery &&
                   !refresh_queued_.exchange(true)) {
            // An old map is read again beside the command, which goes with the map as it is.
            later([this] {
                refresh();
                // Cleared after the reading, so that commands arriving meanwhile do not queue a
                // second one.
                refresh_queued_ = false;
            });
        }
    }
    // The node named by an ASK goes before the map, which still shows the slot's old owner.
    const std::string name = trip->ask_to.empty() ? master_of(trip->slot) : trip->ask_to;
    if (name.empty()) {
        // No master known for the slot: read the map once more, then give up.
        if (trip->looked_again) {
            trip->done(nullptr);
            return;
        }
        // Set before queueing, so a slot that stays without a master after the new reading fails
        // the command and does not loop.
        trip->looked_again = true;
        later([this, trip] {
            refresh();
            go(trip, true);
        });
        return;
    }
    Node* target = may_block ? node(name) : linked(name);
    if (!target) {
        // Null here means that the name is not a usable address, so trying again would not help.
        if (may_block) {
            trip->done(nullptr);
            return;
        }
        // Linking a node connects: the router's thread does it.
        later([this, trip] { go(trip, true); });
        return;
    }
    // The completion keeps the trip alive until the reply comes. It also uses the router, which is
    // why the destructor closes the links before the members go.
    auto reply_to = [this, trip](redisReply* reply) { answered(trip, reply); };
    // A node that is taking over a slot serves it only to a command announced by ASKING, hence the
    // separate call after an ASK.
    if (trip->ask_to.empty())
        target->link->send(trip->command, std::move(reply_to), trip->large);
    else
        target->link->send_asking(trip->command, std::move(reply_to));
}

// Decides what a reply means for the trip. Redirections are dealt with here and stay hidden from
// the caller; other errors, such as a wrong type, reach `done` as replies.
void RedisClusterRouter::answered(const std::shared_ptr<Trip>& trip, redisReply* reply) {
    if (!reply) {
        // The master may have failed over: the next command reads the map first.
        refreshed_at_ = 0;
        // Not sent again: without a reply it is unknown whether the command was carried out, and a
        // repeat could do it twice.
        trip->done(nullptr);
        return;
    }
    std::string_view error = reply->type == REDIS_REPLY_ERROR ? text_of(*reply) : std::string_view{};
    if (starts_with(error, "MOVED ")) {
        // The slot has a new owner for good: go there now, and read the whole map on the next command.
        trip->ask_to.clear();
        // The slot must be pointed before `go`, which looks the master up in the map and would
        // otherwise return to the old node.
        point(trip->slot, redirected_to(error));
        refreshed_at_ = 0;
        ++trip->hops;
        go(trip, false);
        return;
    }
    if (starts_with(error, "ASK ")) {
        // The map is left alone, because during a move the slot still belongs to the node that
        // answered.
        trip->ask_to = redirected_to(error);
        ++trip->hops;
        go(trip, false);
        return;
    }
    if (starts_with(error, "TRYAGAIN")) {
        // The slot is half moved: a little later, from the router's thread.
        refreshed_at_ = 0;
        trip->ask_to.clear();
        ++trip->hops;
        later([this, trip] { go(trip, true); }, kTryAgainPause);
        return;
    }
    if (starts_with(error, "CLUSTERDOWN")) {
        refreshed_at_ = 0;
        // The cluster is not serving the slot, so there is no better node to try; the caller gets
        // null, as for a master that is gone.
        trip->done(nullptr);
        return;
    }
    trip->done(reply);
}

// Sends to one named master, whatever the slots, and follows no redirection: a MOVED reaches
// `done` like any other reply.
void RedisClusterRouter::send_to(const std::string& master, std::string command, Done done) {
    if (Node* target = linked(master)) {
        target->link->send(command, [this, done = std::move(done)](redisReply* reply) {
            if (!reply)
                refreshed_at_ = 0;
            done(reply);
        });
        return;
    }
    later([this, master, command = std::move(command), done = std::move(done)]() mutable {
        // A stopping router must not open new connections. When `node` succeeds the link is in
        // place, so the second `send_to` sends directly.
        Node* target = stopping() ? nullptr : node(master);
        if (!target) {
            done(nullptr);
            return;
        }
        send_to(master, std::move(command), std::move(done));
    });
}

// Tries the masters one after another until one replies; an error reply counts as an answer too.
// The list is copied at the start, so a map read meanwhile does not disturb the round.
void RedisClusterRouter::send_any(std::string command, Done done) {
    struct Any {
        std::vector<std::string> masters;
        std::size_t next = 0;
        std::string command;
        Done done;
    };
    auto any = std::make_shared<Any>(Any{masters(), 0, std::move(command), std::move(done)});
    auto step = std::make_shared<std::function<void()>>();
    // The step holds itself only through the completions it sends, so the chain ends with its last one.
    *step = [this, any, weak = std::weak_ptr<std::function<void()>>(step)] {
        // Reached at once when no master is known, and otherwise after the last one gave no reply.
        if (any->next >= any->masters.size()) {
            refreshed_at_ = 0;
            any->done(nullptr);
            return;
        }
        // Moved on before sending, since the completion may start the next step. With three
        // masters and the first two down, the third is asked with `next` at 3.
        const std::string& name = any->masters[any->next++];
        // A step that held itself strongly would never be freed. The lock succeeds because whoever
        // runs the step, `send_any` or the previous completion, still holds it.
        send_to(name, any->command, [any, again = weak.lock()](redisReply* reply) {
            if (reply)
                any->done(reply);
            else
                (*again)();
        });
    };
    (*step)();
}

}  // namespace kb::server

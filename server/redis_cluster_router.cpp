#include "redis_cluster_router.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <thread>

namespace kb::server {

namespace {

constexpr timeval kConnectTimeout{0, 500'000};
constexpr timeval kCommandTimeout{1, 0};
/// Redirections followed for one command before it fails: a slot moves once at a time.
constexpr int kMaxHops = 5;
constexpr auto kTryAgainPause = std::chrono::milliseconds(20);

Millis steady_millis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool starts_with(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

std::string_view text_of(const redisReply& reply) {
    return reply.type == REDIS_REPLY_STRING || reply.type == REDIS_REPLY_STATUS ||
                   reply.type == REDIS_REPLY_ERROR
               ? std::string_view(reply.str, reply.len)
               : std::string_view{};
}

std::string name_of(std::string_view host, long long port) {
    return std::string(host) + ":" + std::to_string(port);
}

/// "MOVED 3999 127.0.0.1:6381" or "ASK 3999 127.0.0.1:6381": the node's "host:port".
std::string redirected_to(std::string_view error) {
    std::size_t space = error.rfind(' ');
    return space == std::string_view::npos ? std::string() : std::string(error.substr(space + 1));
}

}  // namespace

RedisClusterRouter::RedisClusterRouter(std::vector<RedisAddress> seeds, int wait_ms, LinkFactory make_link)
    : seeds_(std::move(seeds)),
      wait_ms_(wait_ms),
      make_link_(make_link ? std::move(make_link) : [](const RedisAddress& address, BatchWait wait) {
          return std::unique_ptr<RedisNodeLink>(std::make_unique<PipelineNodeLink>(address, std::move(wait)));
      }) {
    owner_.fill(-1);
    refresh();
}

RedisClusterRouter::~RedisClusterRouter() = default;

std::optional<RedisAddress> RedisClusterRouter::address_of(const std::string& name) const {
    auto address = RedisAddress::parse(name);
    if (!address || address->unix_socket)
        return std::nullopt;
    address->password = seeds_.empty() ? std::string() : seeds_.front().password;
    return address;
}

RedisClusterRouter::Node* RedisClusterRouter::node(const std::string& name) {
    {
        std::shared_lock lock(mutex_);
        if (auto it = nodes_.find(name); it != nodes_.end())
            return it->second.get();
    }
    auto address = address_of(name);
    if (!address)
        return nullptr;
    std::unique_lock lock(mutex_);
    auto& slot = nodes_[name];
    if (!slot) {
        BatchWait wait;
        if (wait_ms_ > 0)
            wait = {[this, name] { return replicas_of_master(name); }, wait_ms_};
        slot = std::make_unique<Node>(Node{name, *address, make_link_(*address, std::move(wait))});
    }
    return slot.get();
}

RedisClusterRouter::Node* RedisClusterRouter::master_node(std::uint16_t slot) {
    std::string name = master_of(slot);
    return name.empty() ? nullptr : node(name);
}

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
    std::unique_lock lock(mutex_);
    owner_.fill(-1);
    masters_.clear();
    replicas_.clear();
    for (const Shard& shard : shards) {
        auto index = static_cast<std::int16_t>(masters_.size());
        masters_.push_back(shard.master);
        replicas_.push_back(shard.replicas);
        for (auto [first, last] : shard.ranges) {
            for (int slot = std::max(first, 0); slot <= last && slot < kHashSlots; ++slot)
                owner_[static_cast<std::size_t>(slot)] = index;
        }
    }
}

bool RedisClusterRouter::read_map(const RedisAddress& address) {
    std::unique_ptr<redisContext, decltype(&redisFree)> context(
        address.connect(kConnectTimeout, kCommandTimeout), &redisFree);
    if (!context)
        return false;
    std::vector<Shard> shards;
    RedisReplyPtr reply(static_cast<redisReply*>(redisCommand(context.get(), "CLUSTER SHARDS")));
    if (reply && reply->type == REDIS_REPLY_ARRAY) {
        // Each shard: "slots" [first, last, ...] and "nodes" [[field, value, ...], ...].
        for (std::size_t s = 0; s < reply->elements; ++s) {
            const redisReply& fields = *reply->element[s];
            Shard shard;
            for (std::size_t f = 0; fields.type == REDIS_REPLY_ARRAY && f + 1 < fields.elements; f += 2) {
                std::string_view field = text_of(*fields.element[f]);
                const redisReply& value = *fields.element[f + 1];
                if (field == "slots" && value.type == REDIS_REPLY_ARRAY) {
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
                    std::string_view host = endpoint.empty() || endpoint == "?" ? ip : endpoint;
                    // After a failover the failed master may still be listed as one: the live one wins.
                    if (role == "master" && (shard.master.empty() || health == "online"))
                        shard.master = name_of(host, port);
                    else if (role != "master" && (health == "online" || health == "loading"))
                        ++shard.replicas;  // one still loading counts: it will hold the writes
                }
            }
            if (!shard.master.empty() && !shard.ranges.empty())
                shards.push_back(std::move(shard));
        }
    } else {
        // An older Redis: CLUSTER SLOTS gives [first, last, [host, port, id], replicas...] per range.
        reply.reset(static_cast<redisReply*>(redisCommand(context.get(), "CLUSTER SLOTS")));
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

bool RedisClusterRouter::refresh() {
    std::lock_guard lock(refreshing_);
    return refresh_locked();
}

bool RedisClusterRouter::refresh_locked() {
    // The masters known now first (they see the newest map), then the seeds.
    std::vector<RedisAddress> candidates;
    {
        std::shared_lock map_lock(mutex_);
        for (const std::string& name : masters_) {
            if (auto address = address_of(name))
                candidates.push_back(*address);
        }
    }
    candidates.insert(candidates.end(), seeds_.begin(), seeds_.end());
    for (const RedisAddress& address : candidates) {
        if (read_map(address)) {
            refreshed_at_ = steady_millis();
            return true;
        }
    }
    return false;
}

void RedisClusterRouter::refresh_if_stale() {
    if (steady_millis() - refreshed_at_.load() < kRefreshEvery)
        return;
    // One caller reads the map; the others go on with the one they have.
    std::unique_lock lock(refreshing_, std::try_to_lock);
    if (lock.owns_lock() && steady_millis() - refreshed_at_.load() >= kRefreshEvery)
        refresh_locked();
}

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

RedisReplyPtr RedisClusterRouter::call(std::uint16_t slot, const std::vector<std::string_view>& parts) {
    refresh_if_stale();
    std::string command = encode_command(parts);
    std::string ask_to;
    for (int hop = 0; hop < kMaxHops; ++hop) {
        Node* target = ask_to.empty() ? master_node(slot) : node(ask_to);
        if (!target) {
            if (!ask_to.empty() || !refresh() || !(target = master_node(slot)))
                return nullptr;
        }
        RedisReplyPtr reply =
            (ask_to.empty() ? target->link->send(command) : target->link->send_asking(command)).get();
        if (!reply) {
            // The master may have failed over: the next command reads the map first.
            refreshed_at_ = 0;
            return nullptr;
        }
        std::string_view error = reply->type == REDIS_REPLY_ERROR ? text_of(*reply) : std::string_view{};
        if (starts_with(error, "MOVED ")) {
            // The slot has a new owner for good: go there now, and read the whole map on the next call.
            ask_to.clear();
            point(slot, redirected_to(error));
            refreshed_at_ = 0;
            continue;
        }
        if (starts_with(error, "ASK ")) {
            ask_to = redirected_to(error);
            continue;
        }
        if (starts_with(error, "TRYAGAIN")) {
            refreshed_at_ = 0;
            std::this_thread::sleep_for(kTryAgainPause);
            ask_to.clear();
            continue;
        }
        if (starts_with(error, "CLUSTERDOWN")) {
            refreshed_at_ = 0;
            return nullptr;
        }
        return reply;
    }
    return nullptr;
}

std::vector<RedisReplyPtr> RedisClusterRouter::call_each(const std::vector<std::string_view>& parts) {
    refresh_if_stale();
    std::vector<std::string> masters;
    {
        std::shared_lock lock(mutex_);
        masters = masters_;
    }
    std::vector<RedisReplyPtr> replies;
    for (const std::string& name : masters) {
        Node* target = node(name);
        replies.push_back(target ? target->link->send(encode_command(parts)).get() : nullptr);
        if (!replies.back())
            refreshed_at_ = 0;
    }
    return replies;
}

RedisReplyPtr RedisClusterRouter::call_any(const std::vector<std::string_view>& parts) {
    refresh_if_stale();
    std::vector<std::string> masters;
    {
        std::shared_lock lock(mutex_);
        masters = masters_;
    }
    for (const std::string& name : masters) {
        if (Node* target = node(name)) {
            if (RedisReplyPtr reply = target->link->send(encode_command(parts)).get())
                return reply;
        }
    }
    refreshed_at_ = 0;
    return nullptr;
}

}  // namespace kb::server

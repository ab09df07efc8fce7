#include "redis_store.h"

#include <hiredis/hiredis.h>
#include <openssl/sha.h>

#include "hash_slot.h"
#include "redis_changes.h"
#include "redis_cluster_router.h"
#include "redis_node_link.h"
#include "redis_pipeline.h"
#include "redis_scripts.h"

namespace kb::server {

namespace {

std::string sha1_hex(std::string_view text) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

constexpr std::string_view kBattleKey = "kabloom:battle:";

/// A battle's keys name its prefix as a hash tag, so that a cluster keeps them (and the battle's channel,
/// named after its key) on one master.
std::string battle_key(std::string_view prefix) {
    return std::string(kBattleKey) + "{" + std::string(prefix) + "}";
}

std::string roles_key(std::string_view prefix) {
    return "kabloom:roles:{" + std::string(prefix) + "}";
}

/// The battle's prefix from its channel (its key); nothing for another channel.
std::optional<std::string_view> prefix_of_channel(std::string_view channel) {
    if (channel.size() < kBattleKey.size() + 2 || channel.substr(0, kBattleKey.size()) != kBattleKey ||
        channel[kBattleKey.size()] != '{' || channel.back() != '}')
        return std::nullopt;
    return channel.substr(kBattleKey.size() + 1, channel.size() - kBattleKey.size() - 2);
}

std::string slot_key(int slot) {
    return "kabloom:slot:" + std::to_string(slot);
}

bool read_ok(const redisReply& reply, void* out) {
    if (reply.type != REDIS_REPLY_INTEGER)
        return false;
    *static_cast<bool*>(out) = reply.integer == 1;
    return true;
}

bool read_text(const redisReply& reply, void* out) {
    if (reply.type != REDIS_REPLY_STRING)
        return false;
    static_cast<std::string*>(out)->assign(reply.str, reply.len);
    return true;
}

bool read_reply(const redisReply& reply, void* out) {
    if (reply.type != REDIS_REPLY_ARRAY || reply.elements != 2 ||
        reply.element[0]->type != REDIS_REPLY_STRING || reply.element[1]->type != REDIS_REPLY_INTEGER)
        return false;
    auto& r = *static_cast<ReadReply*>(out);
    r.text.assign(reply.element[0]->str, reply.element[0]->len);
    r.seq = static_cast<std::uint64_t>(reply.element[1]->integer);
    return true;
}

/// The joining script's {reply, player 1, player 2}.
struct Join {
    std::string reply;
    std::string player_1;
    std::string player_2;
};

bool read_join(const redisReply& reply, void* out) {
    if (reply.type != REDIS_REPLY_ARRAY || reply.elements != 3)
        return false;
    auto& join = *static_cast<Join*>(out);
    std::string* parts[] = {&join.reply, &join.player_1, &join.player_2};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!read_text(*reply.element[i], parts[i]))
            return false;
    }
    return true;
}

bool read_roles(const redisReply& reply, void* out) {
    if (reply.type != REDIS_REPLY_ARRAY || reply.elements != 2)
        return false;
    auto& roles = *static_cast<std::optional<BattleRoles>*>(out);
    const redisReply& p1 = *reply.element[0];
    const redisReply& p2 = *reply.element[1];
    if (p1.type == REDIS_REPLY_STRING && p2.type == REDIS_REPLY_STRING)
        roles = BattleRoles{std::string(p1.str, p1.len), std::string(p2.str, p2.len)};
    return true;
}

bool read_census(const redisReply& reply, void* out) {
    if (reply.type != REDIS_REPLY_ARRAY || reply.elements != 2 ||
        reply.element[0]->type != REDIS_REPLY_INTEGER || reply.element[1]->type != REDIS_REPLY_INTEGER)
        return false;
    auto& census = *static_cast<StoreCensus*>(out);
    census.battles_live = static_cast<std::uint64_t>(reply.element[0]->integer);
    census.players_waiting = static_cast<std::uint64_t>(reply.element[1]->integer);
    return true;
}

}  // namespace

RedisStore::RedisStore(RedisAddress address, BattleLimits limits, StoreClock clock, std::size_t connections)
    : address_(std::move(address)),
      limits_(limits),
      clock_(std::move(clock)),
      pipelines_(std::max<std::size_t>(connections, 1)) {
    for (auto& pipeline : pipelines_)
        pipeline = std::make_unique<RedisPipeline>(address_);
    make_scripts();
}

RedisStore::RedisStore(std::unique_ptr<RedisClusterRouter> router, std::vector<RedisAddress> seeds,
                       BattleLimits limits, StoreClock clock)
    : limits_(limits), clock_(std::move(clock)), router_(std::move(router)), seeds_(std::move(seeds)) {
    make_scripts();
}

std::unique_ptr<RedisStore> RedisStore::cluster(std::vector<RedisAddress> seeds, int wait_ms,
                                                BattleLimits limits, StoreClock clock) {
    auto router = std::make_unique<RedisClusterRouter>(seeds, wait_ms);
    return std::unique_ptr<RedisStore>(
        new RedisStore(std::move(router), std::move(seeds), limits, std::move(clock)));
}

void RedisStore::make_scripts() {
    auto script = [](std::string_view prelude, std::string_view body) {
        std::string source = std::string(redis_scripts::kClock) + std::string(prelude) + std::string(body);
        return Script{source, sha1_hex(source)};
    };
    using namespace redis_scripts;
    write_over_ = script(kBattlePrelude, kWriteOver);
    append_ = script(kBattlePrelude, kAppend);
    read_then_empty_ = script(kBattlePrelude, kReadThenEmpty);
    read_ = script(kBattlePrelude, kRead);
    empty_ = script(kBattlePrelude, kEmpty);
    slot_first_ = script(kSlotPrelude, kSlotFirst);
    slot_conti_ = script(kSlotPrelude, kSlotConti);
    slot_read_ = script(kSlotPrelude, kSlotRead);
    slot_settle_ = script(kSlotPrelude, kSlotSettle);
    census_ = script(kBattleCount, kCensus);
    roles_ = script({}, kRoles);
    set_roles_ = script({}, kSetRoles);
    census_battles_ = script(kBattleCount, kCensusBattles);
}

RedisStore::~RedisStore() = default;

redisReply* RedisStore::call(const std::vector<std::string_view>& command, std::string_view key) {
    if (router_)
        return (key.empty() ? router_->call_any(command) : router_->call(hash_slot(key), command)).release();
    std::size_t at = next_pipeline_.fetch_add(1, std::memory_order_relaxed) % pipelines_.size();
    return pipelines_[at]->call(encode_command(command));
}

bool RedisStore::reachable() {
    auto* reply = call({"PING"});
    bool ok = reply && reply->type == REDIS_REPLY_STATUS;
    if (reply)
        freeReplyObject(reply);
    return ok;
}

StoreStatus RedisStore::run(const Script& script, const std::vector<std::string>& keys,
                            const std::vector<std::string>& args, ReplyHandler handle, void* out) {
    std::string key_count = std::to_string(keys.size());
    std::vector<std::string_view> command = {"EVALSHA", script.sha, key_count};
    command.insert(command.end(), keys.begin(), keys.end());
    command.insert(command.end(), args.begin(), args.end());
    // The keys of one script share a slot: the first names the node.
    std::string_view key = keys.empty() ? std::string_view{} : std::string_view(keys.front());
    redisReply* reply = call(command, key);
    if (reply && reply->type == REDIS_REPLY_ERROR &&
        std::string_view(reply->str, reply->len).rfind("NOSCRIPT", 0) == 0) {
        // A Redis that has not seen the script yet (or has restarted): send it whole once. On a cluster each
        // node keeps its own scripts, and the same slot leads back to the node that said so.
        freeReplyObject(reply);
        command[0] = "EVAL";
        command[1] = script.source;
        reply = call(command, key);
    }
    if (!reply)
        return StoreStatus::unavailable;
    StoreStatus status = handle(*reply, out) ? StoreStatus::ok : StoreStatus::unavailable;
    freeReplyObject(reply);
    return status;
}

std::string RedisStore::now_arg() const {
    return clock_ ? std::to_string(clock_()) : std::string();
}

std::vector<std::string> RedisStore::battle_args(const DataFile& file) const {
    return {now_arg(), std::to_string(limits_.forget_after), std::to_string(file.suffix)};
}

std::vector<std::string> RedisStore::slot_args(std::string_view device, std::string_view new_prefix) const {
    return {now_arg(),
            std::to_string(limits_.forget_after),
            std::to_string(limits_.wait_timeout),
            std::to_string(limits_.join_memory),
            std::string(device),
            std::string(new_prefix)};
}

StoreStatus RedisStore::write_over(const DataFile& file, std::string_view content) {
    auto args = battle_args(file);
    args.emplace_back(content);
    bool done = false;
    return run(write_over_, {battle_key(file.prefix)}, args, read_ok, &done);
}

StoreStatus RedisStore::append(const DataFile& file, std::string_view content,
                               const std::optional<Numbered>& batch) {
    auto args = battle_args(file);
    args.emplace_back(content);
    args.push_back(std::to_string(limits_.max_file_bytes));
    args.push_back(batch ? batch->device : std::string());
    args.push_back(batch ? std::to_string(batch->number) : std::string());
    bool done = false;
    StoreStatus status = run(append_, {battle_key(file.prefix)}, args, read_ok, &done);
    return status == StoreStatus::ok && !done ? StoreStatus::too_large : status;
}

StoreStatus RedisStore::read_then_empty(const DataFile& file, const std::optional<Numbered>& ack,
                                        ReadReply& out) {
    auto args = battle_args(file);
    args.push_back(ack ? ack->device : std::string());
    args.push_back(ack ? std::to_string(ack->number) : std::string());
    return run(read_then_empty_, {battle_key(file.prefix)}, args, read_reply, &out);
}

StoreStatus RedisStore::read(const DataFile& file, std::string& out) {
    return run(read_, {battle_key(file.prefix)}, battle_args(file), read_text, &out);
}

StoreStatus RedisStore::empty(std::span<const DataFile> files) {
    // One script a battle, each with only that battle's key, in the order the battles first come: on a
    // cluster two battles may live on two masters.
    std::vector<bool> done_with(files.size(), false);
    for (std::size_t first = 0; first < files.size(); ++first) {
        if (done_with[first])
            continue;
        std::vector<std::string> keys;
        std::vector<std::string> args = {now_arg(), std::to_string(limits_.forget_after)};
        for (std::size_t j = first; j < files.size(); ++j) {
            if (done_with[j] || files[j].prefix != files[first].prefix)
                continue;
            done_with[j] = true;
            keys.push_back(battle_key(files[j].prefix));
            args.push_back(std::to_string(files[j].suffix));
        }
        bool done = false;
        if (StoreStatus status = run(empty_, keys, args, read_ok, &done); status != StoreStatus::ok)
            return status;
    }
    return StoreStatus::ok;
}

StoreStatus RedisStore::slot_first(int slot, std::string_view device, std::string_view new_prefix,
                                   std::string& reply) {
    Join join;
    StoreStatus status = run(slot_first_, {slot_key(slot)}, slot_args(device, new_prefix), read_join, &join);
    if (status != StoreStatus::ok)
        return status;
    if (!join.player_1.empty()) {
        // The roles live with their battle, not with the slot: a second step, which a repeated press takes
        // again should this one fail.
        std::string_view prefix = std::string_view(join.reply).substr(join.reply.find('+') + 1);
        std::vector<std::string> args = {now_arg(), std::to_string(limits_.forget_after), join.player_1,
                                         join.player_2};
        bool done = false;
        status = run(set_roles_, {roles_key(prefix)}, args, read_ok, &done);
        if (status != StoreStatus::ok)
            return status;
    }
    reply = std::move(join.reply);
    return StoreStatus::ok;
}

StoreStatus RedisStore::slot_conti(int slot, std::string_view device, std::string& reply) {
    return run(slot_conti_, {slot_key(slot)}, slot_args(device, {}), read_text, &reply);
}

StoreStatus RedisStore::slot_settle(int slot, std::string_view prefix, std::string_view device) {
    std::string ignored;
    return run(slot_settle_, {slot_key(slot)}, slot_args(device, prefix), read_text, &ignored);
}

StoreStatus RedisStore::slot_read(int slot, std::string& out) {
    return run(slot_read_, {slot_key(slot)}, slot_args({}, {}), read_text, &out);
}

StoreStatus RedisStore::census(StoreCensus& out) {
    if (router_)
        return cluster_census(out);
    std::vector<std::string> args = {now_arg(), std::to_string(limits_.wait_timeout),
                                     std::to_string(limits_.wait_timeout)};
    return run(census_, {}, args, read_census, &out);
}

StoreStatus RedisStore::cluster_census(StoreCensus& out) {
    out = {};
    std::string now = now_arg();
    std::string live = std::to_string(limits_.wait_timeout);
    // EVAL, not EVALSHA: a census runs once per scrape, and each master may not have the script yet.
    for (const RedisReplyPtr& reply : router_->call_each({"EVAL", census_battles_.source, "0", now, live})) {
        if (!reply || reply->type != REDIS_REPLY_INTEGER)
            return StoreStatus::unavailable;
        out.battles_live += static_cast<std::uint64_t>(reply->integer);
    }
    for (int slot = 1; slot <= kBattleSlots; ++slot) {
        std::string text;
        if (StoreStatus status = slot_read(slot, text); status != StoreStatus::ok)
            return status;
        out.players_waiting += text.empty() ? 0 : 1;
    }
    return StoreStatus::ok;
}

StoreStatus RedisStore::roles(std::string_view prefix, std::optional<BattleRoles>& out) {
    out.reset();
    std::vector<std::string> args = {now_arg(), std::to_string(limits_.forget_after)};
    return run(roles_, {roles_key(prefix)}, args, read_roles, &out);
}

std::unique_ptr<ChangeFeed> RedisStore::watch(FileChanged listener) {
    // The channel is the battle's key; the message the file's number.
    return std::make_unique<RedisChanges>(
        router_ ? seeds_.front() : address_, std::string(kBattleKey) + "{*}",
        [listener = std::move(listener)](std::string_view channel, std::string_view message) {
            auto prefix = prefix_of_channel(channel);
            if (!prefix || message.size() != 1 || message[0] < '0' ||
                message[0] >= '0' + static_cast<int>(kBattleSuffixes.size()))
                return;
            listener(DataFile{std::string(*prefix), message[0] - '0'});
        });
}

std::uint64_t RedisStore::round_trips() const {
    std::uint64_t total = router_ ? router_->round_trips() : 0;
    for (const auto& pipeline : pipelines_)
        total += pipeline->round_trips();
    return total;
}

}  // namespace kb::server

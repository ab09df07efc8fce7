#include "redis_store.h"

#include <hiredis/hiredis.h>
#include <openssl/sha.h>

#include "redis_budget_scripts.h"
#include "redis_changes.h"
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

std::string battle_key(const std::string& prefix) {
    return std::string(kBattleKey) + prefix;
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

bool read_count(const redisReply& reply, void* out) {
    if (reply.type != REDIS_REPLY_INTEGER)
        return false;
    *static_cast<long long*>(out) = reply.integer;
    return true;
}

/// Redis with maxmemory and noeviction refuses a script that may write, once it is full, with "OOM ...".
bool out_of_memory(const redisReply& reply) {
    std::string_view error(reply.str, reply.len);
    return error.rfind("OOM", 0) == 0 || error.find("OOM command not allowed") != std::string_view::npos;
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

RedisStore::RedisStore(RedisAddress address, BattleLimits limits, StoreClock clock, std::size_t connections,
                       StoreLog log)
    : address_(std::move(address)),
      limits_(limits),
      clock_(std::move(clock)),
      recount_every_(std::max<Millis>(limits_.forget_after / 10, 1)),
      recent_(recount_every_),
      full_log_(std::move(log)),
      pipelines_(std::max<std::size_t>(connections, 1)) {
    for (auto& pipeline : pipelines_)
        pipeline = std::make_unique<RedisPipeline>(address_);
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
    census_ = script({}, kCensus);
    roles_ = script({}, kRoles);
    budget_ = script({}, kBudget);
}

RedisStore::~RedisStore() = default;

redisReply* RedisStore::call(const std::vector<std::string_view>& command) {
    // The request as Redis reads it off the wire: an array of bulk strings.
    std::size_t size = 16;
    for (std::string_view part : command)
        size += part.size() + 16;
    std::string out;
    out.reserve(size);
    auto line = [&](char kind, std::size_t n) {
        out.push_back(kind);
        out.append(std::to_string(n)).append("\r\n");
    };
    line('*', command.size());
    for (std::string_view part : command) {
        line('$', part.size());
        out.append(part).append("\r\n");
    }
    std::size_t at = next_pipeline_.fetch_add(1, std::memory_order_relaxed) % pipelines_.size();
    return pipelines_[at]->call(std::move(out));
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
    redisReply* reply = call(command);
    if (reply && reply->type == REDIS_REPLY_ERROR &&
        std::string_view(reply->str, reply->len).rfind("NOSCRIPT", 0) == 0) {
        // A Redis that has not seen the script yet (or has restarted): send it whole once.
        freeReplyObject(reply);
        command[0] = "EVAL";
        command[1] = script.source;
        reply = call(command);
    }
    if (!reply)
        return StoreStatus::unavailable;
    if (reply->type == REDIS_REPLY_ERROR && out_of_memory(*reply)) {
        freeReplyObject(reply);
        full_log_.note(
            [] { return std::string("battle store full (Redis is at its maxmemory): refusing writes"); });
        return StoreStatus::full;
    }
    StoreStatus status = handle(*reply, out) ? StoreStatus::ok : StoreStatus::unavailable;
    freeReplyObject(reply);
    return status;
}

std::string RedisStore::now_arg() const {
    return clock_ ? std::to_string(clock_()) : std::string();
}

Millis RedisStore::local_now() const {
    return clock_ ? clock_() : wall_millis();
}

StoreStatus RedisStore::budget(std::string_view what, std::string_view prefix, long long& result) {
    std::vector<std::string> args = {now_arg(), std::to_string(limits_.forget_after + recount_every_),
                                     std::to_string(limits_.max_battles), std::string(prefix),
                                     std::string(what)};
    return run(budget_, {std::string(redis_scripts::kBudgetKey)}, args, read_count, &result);
}

void RedisStore::log_no_room() {
    full_log_.note([this] {
        return "battle store full (" + std::to_string(limits_.max_battles) +
               " battles on this Redis): refusing new battles";
    });
}

StoreStatus RedisStore::count_use(const std::string& prefix, std::string_view what) {
    const Millis now = local_now();
    if (!recent_.due(prefix, now))
        return StoreStatus::ok;
    long long counted = 0;
    StoreStatus status = budget(what, prefix, counted);
    if (status != StoreStatus::ok)
        return status;
    if (counted == 1) {
        recent_.note(prefix, now);
    } else if (what == "use") {
        log_no_room();
        return StoreStatus::full;
    }
    return StoreStatus::ok;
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
    if (StoreStatus counted = count_use(file.prefix, "use"); counted != StoreStatus::ok)
        return counted;
    auto args = battle_args(file);
    args.emplace_back(content);
    bool done = false;
    return run(write_over_, {battle_key(file.prefix)}, args, read_ok, &done);
}

StoreStatus RedisStore::append(const DataFile& file, std::string_view content,
                               const std::optional<Numbered>& batch) {
    if (StoreStatus counted = count_use(file.prefix, "use"); counted != StoreStatus::ok)
        return counted;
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
    if (StoreStatus counted = count_use(file.prefix, "use"); counted != StoreStatus::ok)
        return counted;
    auto args = battle_args(file);
    args.push_back(ack ? ack->device : std::string());
    args.push_back(ack ? std::to_string(ack->number) : std::string());
    return run(read_then_empty_, {battle_key(file.prefix)}, args, read_reply, &out);
}

StoreStatus RedisStore::read(const DataFile& file, std::string& out) {
    if (StoreStatus counted = count_use(file.prefix, "keep"); counted != StoreStatus::ok)
        return counted;
    return run(read_, {battle_key(file.prefix)}, battle_args(file), read_text, &out);
}

StoreStatus RedisStore::empty(std::span<const DataFile> files) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        const bool seen = std::any_of(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(i),
                                      [&](const DataFile& other) { return other.prefix == files[i].prefix; });
        if (StoreStatus counted = seen ? StoreStatus::ok : count_use(files[i].prefix, "use");
            counted != StoreStatus::ok)
            return counted;
    }
    std::vector<std::string> keys;
    std::vector<std::string> args = {now_arg(), std::to_string(limits_.forget_after)};
    for (const DataFile& file : files) {
        keys.push_back(battle_key(file.prefix));
        args.push_back(std::to_string(file.suffix));
    }
    bool done = false;
    return run(empty_, keys, args, read_ok, &done);
}

StoreStatus RedisStore::slot_first(int slot, std::string_view device, std::string_view new_prefix,
                                   std::string& reply) {
    // Room for the battle is taken before the press and given back when the press starts none, so servers
    // pressing at once never pass the budget together.
    long long room = 0;
    if (StoreStatus status = budget("new", new_prefix, room); status != StoreStatus::ok)
        return status;
    // Without room the slot script is told of no new prefix: it answers "full" where it would start one.
    StoreStatus status =
        run(slot_first_, {slot_key(slot)}, slot_args(device, room == 1 ? new_prefix : ""), read_text, &reply);
    const bool started = status == StoreStatus::ok && room == 1 && reply == "wait+" + std::string(new_prefix);
    if (room == 1 && !started) {
        long long ignored = 0;
        budget("drop", new_prefix, ignored);
    } else if (started) {
        recent_.note(std::string(new_prefix), local_now());
    }
    if (status == StoreStatus::ok && reply == "full") {
        reply.clear();
        log_no_room();
        return StoreStatus::full;
    }
    return status;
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
    std::vector<std::string> args = {now_arg(), std::to_string(limits_.wait_timeout),
                                     std::to_string(limits_.wait_timeout)};
    if (StoreStatus status = run(census_, {}, args, read_census, &out); status != StoreStatus::ok)
        return status;
    long long held = 0;
    StoreStatus status = budget("count", {}, held);
    out.battles_held = static_cast<std::uint64_t>(held);
    return status;
}

StoreStatus RedisStore::roles(std::string_view prefix, std::optional<BattleRoles>& out) {
    out.reset();
    std::vector<std::string> args = {now_arg(), std::to_string(limits_.forget_after)};
    return run(roles_, {"kabloom:roles:" + std::string(prefix)}, args, read_roles, &out);
}

std::unique_ptr<ChangeFeed> RedisStore::watch(FileChanged listener) {
    // The channel is the battle's key; the message the file's number.
    return std::make_unique<RedisChanges>(
        address_, std::string(kBattleKey) + "*",
        [listener = std::move(listener)](std::string_view channel, std::string_view message) {
            if (message.size() != 1 || message[0] < '0' ||
                message[0] >= '0' + static_cast<int>(kBattleSuffixes.size()))
                return;
            listener(DataFile{std::string(channel.substr(kBattleKey.size())), message[0] - '0'});
        });
}

std::uint64_t RedisStore::round_trips() const {
    std::uint64_t total = 0;
    for (const auto& pipeline : pipelines_)
        total += pipeline->round_trips();
    return total;
}

}  // namespace kb::server

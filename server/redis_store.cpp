#include "redis_store.h"

#include <hiredis/hiredis.h>
#include <openssl/sha.h>

#include <charconv>
#include <chrono>

#include "redis_scripts.h"

namespace kb::server {

namespace {

constexpr timeval kConnectTimeout{0, 500'000};
constexpr timeval kCommandTimeout{1, 0};
constexpr Millis kRetryPause = 100;

Millis steady_millis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

std::string battle_key(const std::string& prefix) {
    return "kabloom:battle:" + prefix;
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

}  // namespace

std::optional<RedisAddress> RedisAddress::parse(std::string_view text) {
    RedisAddress address;
    if (text.rfind("unix:", 0) == 0) {
        address.unix_socket = true;
        address.host = std::string(text.substr(5));
        if (address.host.empty())
            return std::nullopt;
        return address;
    }
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    std::string_view port = text.substr(colon + 1);
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), address.port);
    if (ec != std::errc{} || end != port.data() + port.size() || address.port < 1 || address.port > 65535)
        return std::nullopt;
    address.host = std::string(text.substr(0, colon));
    if (address.host.size() > 2 && address.host.front() == '[' && address.host.back() == ']')
        address.host = address.host.substr(1, address.host.size() - 2);
    return address;
}

RedisStore::RedisStore(RedisAddress address, BattleLimits limits, StoreClock clock, std::size_t connections)
    : address_(std::move(address)),
      limits_(limits),
      clock_(std::move(clock)),
      connections_(std::max<std::size_t>(connections, 1)) {
    auto script = [](std::string_view prelude, std::string_view body) {
        std::string source = std::string(prelude) + std::string(body);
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
}

RedisStore::~RedisStore() {
    for (Connection& c : connections_) {
        if (c.context)
            redisFree(c.context);
    }
}

bool RedisStore::connect(Connection& c) {
    if (c.context)
        return true;
    Millis now = steady_millis();
    if (now < c.retry_at)
        return false;
    redisContext* context =
        address_.unix_socket ? redisConnectUnixWithTimeout(address_.host.c_str(), kConnectTimeout)
                             : redisConnectWithTimeout(address_.host.c_str(), address_.port, kConnectTimeout);
    if (!context || context->err || redisSetTimeout(context, kCommandTimeout) != REDIS_OK) {
        if (context)
            redisFree(context);
        c.retry_at = now + kRetryPause;
        return false;
    }
    c.context = context;
    return true;
}

RedisStore::Connection& RedisStore::acquire() {
    std::unique_lock lock(mutex_);
    for (;;) {
        for (Connection& c : connections_) {
            if (!c.busy) {
                c.busy = true;
                return c;
            }
        }
        freed_.wait(lock);
    }
}

void RedisStore::release(Connection& c) {
    {
        std::lock_guard lock(mutex_);
        c.busy = false;
    }
    freed_.notify_one();
}

bool RedisStore::reachable() {
    Connection& c = acquire();
    bool ok = false;
    if (connect(c)) {
        auto* reply = static_cast<redisReply*>(redisCommand(c.context, "PING"));
        ok = reply && reply->type == REDIS_REPLY_STATUS;
        if (reply)
            freeReplyObject(reply);
        if (!reply) {
            redisFree(c.context);
            c.context = nullptr;
        }
    }
    release(c);
    return ok;
}

StoreStatus RedisStore::run(const Script& script, const std::vector<std::string>& keys,
                            const std::vector<std::string>& args, ReplyHandler handle, void* out) {
    Connection& c = acquire();
    StoreStatus status = StoreStatus::unavailable;
    if (connect(c)) {
        std::string key_count = std::to_string(keys.size());
        std::vector<const char*> argv;
        std::vector<std::size_t> lengths;
        auto add = [&](std::string_view part) {
            argv.push_back(part.data());
            lengths.push_back(part.size());
        };
        add("EVALSHA");
        add(script.sha);
        add(key_count);
        for (const std::string& k : keys)
            add(k);
        for (const std::string& a : args)
            add(a);
        auto* reply = static_cast<redisReply*>(
            redisCommandArgv(c.context, static_cast<int>(argv.size()), argv.data(), lengths.data()));
        if (reply && reply->type == REDIS_REPLY_ERROR &&
            std::string_view(reply->str, reply->len).rfind("NOSCRIPT", 0) == 0) {
            // A Redis that has not seen the script yet (or has restarted): send it whole once.
            freeReplyObject(reply);
            argv[0] = "EVAL";
            lengths[0] = 4;
            argv[1] = script.source.data();
            lengths[1] = script.source.size();
            reply = static_cast<redisReply*>(
                redisCommandArgv(c.context, static_cast<int>(argv.size()), argv.data(), lengths.data()));
        }
        if (!reply) {
            // The connection broke (Redis stopped or timed out): start afresh on a later call.
            redisFree(c.context);
            c.context = nullptr;
            c.retry_at = steady_millis() + kRetryPause;
        } else {
            if (handle(*reply, out))
                status = StoreStatus::ok;
            freeReplyObject(reply);
        }
    }
    release(c);
    return status;
}

std::vector<std::string> RedisStore::battle_args(const DataFile& file) const {
    return {std::to_string(clock_()), std::to_string(limits_.forget_after), std::to_string(file.suffix)};
}

std::vector<std::string> RedisStore::slot_args(std::string_view device, std::string_view new_prefix) const {
    return {std::to_string(clock_()),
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
    std::vector<std::string> keys;
    std::vector<std::string> args = {std::to_string(clock_()), std::to_string(limits_.forget_after)};
    for (const DataFile& file : files) {
        keys.push_back(battle_key(file.prefix));
        args.push_back(std::to_string(file.suffix));
    }
    bool done = false;
    return run(empty_, keys, args, read_ok, &done);
}

StoreStatus RedisStore::slot_first(int slot, std::string_view device, std::string_view new_prefix,
                                   std::string& reply) {
    return run(slot_first_, {slot_key(slot)}, slot_args(device, new_prefix), read_text, &reply);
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

}  // namespace kb::server

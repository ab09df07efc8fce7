/*
 * Runs each battle store operation as a Lua script in Redis and turns the raw reply into a
 * StoreReply. An operation's start_ form builds keys and arguments. Those that use battle files
 * first pass through count_use, which holds the number of battles to a budget, and then reach run,
 * which sends the script and hands its reply to one of the read_ functions. The blocking forms
 * wrap the start_ forms in wait_for. Commands leave through link_ for a single Redis or router_
 * for a cluster, and completions may run on a connection's thread, so later steps are chained from
 * callbacks instead of waited for.
 */
#include "redis_store.h"

#include <hiredis/hiredis.h>
#include <openssl/sha.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "hash_slot.h"
#include "redis_budget_scripts.h"
#include "redis_changes.h"
#include "redis_cluster_router.h"
#include "redis_node_link.h"
#include "redis_scripts.h"

namespace kb::server {

namespace {

// EVALSHA names a script by the SHA-1 of its source in lower-case hex, 40 digits. Each byte gives
// its high half first: 0xa3 becomes "a3".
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

// Shared by battle_key, prefix_of_channel and the pattern in watch, which must agree for change
// messages to be matched to their battles.
constexpr std::string_view kBattleKey = "kabloom:battle:";

/// A battle's keys name its prefix as a hash tag, so that a cluster keeps them (and the battle's channel,
/// named after its key) on one master.
std::string battle_key(std::string_view prefix) {
    return std::string(kBattleKey) + "{" + std::string(prefix) + "}";
}

// The braces give the roles the same hash slot as their battle. They are still a key of their own,
// written by a separate script.
std::string roles_key(std::string_view prefix) {
    return "kabloom:roles:{" + std::string(prefix) + "}";
}

/// The battle's prefix from its channel (its key); nothing for another channel.
std::optional<std::string_view> prefix_of_channel(std::string_view channel) {
    // The two extra characters are the braces. For "kabloom:battle:{ab}" the name is 19 long and
    // the fixed part 15, so the prefix starts at 16 and is 19 - 15 - 2 = 2 long.
    if (channel.size() < kBattleKey.size() + 2 || channel.substr(0, kBattleKey.size()) != kBattleKey ||
        channel[kBattleKey.size()] != '{' || channel.back() != '}')
        return std::nullopt;
    return channel.substr(kBattleKey.size() + 1, channel.size() - kBattleKey.size() - 2);
}

// Has no hash tag, so on a cluster the slots may lie on different masters, and on another one than
// the battle they lead to.
std::string slot_key(int slot) {
    return "kabloom:slot:" + std::to_string(slot);
}

// The result says whether the reply has the expected shape, not whether the operation succeeded: a
// refused append is a well-formed answer and returns true with its own status. The caller has set
// the status to ok beforehand.
bool read_ok(const redisReply& reply, StoreReply& out) {
    if (reply.type != REDIS_REPLY_INTEGER)
        return false;
    // An append the size limit refused answers 0.
    if (reply.integer != 1)
        out.status = StoreStatus::too_large;
    return true;
}

// For scripts whose integer carries no news: any integer means the script ran to its end.
bool read_done(const redisReply& reply, StoreReply&) {
    return reply.type == REDIS_REPLY_INTEGER;
}

/// The budget script's answer, in `seq`.
bool read_count(const redisReply& reply, StoreReply& out) {
    // A negative count is rejected here because the cast below would turn it into a huge unsigned
    // number.
    if (reply.type != REDIS_REPLY_INTEGER || reply.integer < 0)
        return false;
    out.seq = static_cast<std::uint64_t>(reply.integer);
    return true;
}

/// Redis with maxmemory and noeviction refuses a script that may write, once it is full, with "OOM ...".
bool out_of_memory(const redisReply& reply) {
    // The text is looked for at the start and also further in, since an error raised inside a
    // script can arrive wrapped in other words.
    std::string_view error(reply.str, reply.len);
    return error.rfind("OOM", 0) == 0 || error.find("OOM command not allowed") != std::string_view::npos;
}

// An empty string is a valid answer, such as a file without text or a slot where nobody waits. An
// error reply has another type and is rejected.
bool read_text(const redisReply& reply, StoreReply& out) {
    if (reply.type != REDIS_REPLY_STRING)
        return false;
    out.text.assign(reply.str, reply.len);
    return true;
}

// Takes the {text, seq} pair of the read-then-empty script. A seq of 0 comes back when the caller
// gave no acknowledgement and nothing was kept for a repeat.
bool read_reply(const redisReply& reply, StoreReply& out) {
    if (reply.type != REDIS_REPLY_ARRAY || reply.elements != 2 ||
        reply.element[0]->type != REDIS_REPLY_STRING || reply.element[1]->type != REDIS_REPLY_INTEGER)
        return false;
    out.text.assign(reply.element[0]->str, reply.element[0]->len);
    out.seq = static_cast<std::uint64_t>(reply.element[1]->integer);
    return true;
}

/// The joining script's {reply, player 1, player 2}: the reply as the text, the players (when named) as the
/// roles the second step keeps.
bool read_join(const redisReply& reply, StoreReply& out) {
    if (reply.type != REDIS_REPLY_ARRAY || reply.elements != 3)
        return false;
    for (std::size_t i = 0; i < 3; ++i) {
        if (reply.element[i]->type != REDIS_REPLY_STRING)
            return false;
    }
    out.text.assign(reply.element[0]->str, reply.element[0]->len);
    // Testing player 1 is enough: the script names player 2 only in replies where that player gave
    // an id, so a filled first name means both are known.
    if (reply.element[1]->len > 0)
        out.roles = BattleRoles{std::string(reply.element[1]->str, reply.element[1]->len),
                                std::string(reply.element[2]->str, reply.element[2]->len)};
    return true;
}

bool read_roles(const redisReply& reply, StoreReply& out) {
    if (reply.type != REDIS_REPLY_ARRAY || reply.elements != 2)
        return false;
    const redisReply& p1 = *reply.element[0];
    const redisReply& p2 = *reply.element[1];
    // Redis sends nil for a role it does not hold. The roles then stay unset while the reply still
    // counts as good, so "unknown" differs from "Redis could not be reached".
    if (p1.type == REDIS_REPLY_STRING && p2.type == REDIS_REPLY_STRING)
        out.roles = BattleRoles{std::string(p1.str, p1.len), std::string(p2.str, p2.len)};
    return true;
}

bool read_census(const redisReply& reply, StoreReply& out) {
    StoreCensus& census = out.census;
    if (reply.type != REDIS_REPLY_ARRAY || reply.elements != 2 ||
        reply.element[0]->type != REDIS_REPLY_INTEGER || reply.element[1]->type != REDIS_REPLY_INTEGER)
        return false;
    census.battles_live = static_cast<std::uint64_t>(reply.element[0]->integer);
    census.players_waiting = static_cast<std::uint64_t>(reply.element[1]->integer);
    return true;
}

}  // namespace

// The single-Redis form: link_ is set and router_ stays null, which is what the other methods
// test. A tenth of forget_after is how long a counted battle goes without being counted again,
// 60000 ms for 600000, and at least 1 ms when the division gives 0. recent_ and link_ are built
// from other members, so those must be declared before them.
RedisStore::RedisStore(RedisAddress address, BattleLimits limits, StoreClock clock, std::size_t connections,
                       StoreLog log)
    : address_(std::move(address)),
      limits_(limits),
      clock_(std::move(clock)),
      recount_every_(std::max<Millis>(limits_.forget_after / 10, 1)),
      recent_(recount_every_),
      full_log_(std::move(log)),
      link_(std::make_unique<PipelineNodeLink>(address_, BatchWait{}, connections)) {
    make_scripts();
}

// The cluster form: router_ is set and link_ stays null. The seeds are kept because watch
// subscribes through one of them.
RedisStore::RedisStore(std::unique_ptr<RedisClusterRouter> router, std::vector<RedisAddress> seeds,
                       BattleLimits limits, StoreClock clock, StoreLog log)
    : limits_(limits),
      clock_(std::move(clock)),
      recount_every_(std::max<Millis>(limits_.forget_after / 10, 1)),
      recent_(recount_every_),
      full_log_(std::move(log)),
      router_(std::move(router)),
      seeds_(std::move(seeds)) {
    make_scripts();
}

std::unique_ptr<RedisStore> RedisStore::cluster(std::vector<RedisAddress> seeds, int wait_ms,
                                                BattleLimits limits, StoreClock clock,
                                                std::size_t connections, StoreLog log) {
    // The router is built from the seeds before the next statement moves them into the store, so
    // the two steps cannot be swapped. A connection count of 0 is raised to 1.
    auto router = std::make_unique<RedisClusterRouter>(seeds, wait_ms, RedisClusterRouter::LinkFactory{},
                                                       std::max<std::size_t>(connections, 1));
    return std::unique_ptr<RedisStore>(
        new RedisStore(std::move(router), std::move(seeds), limits, std::move(clock), std::move(log)));
}

// Joins the clock, the prelude and the body into one Lua chunk, in that order, because each part
// uses locals declared before it. The hash covers the joined text, so a change to a shared prelude
// gives a new hash to every script built on it. The scripts must be made before the first run,
// which refers to them where they stand.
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
    // The roles scripts read KEYS and ARGV directly and need no prelude. They are still passed now
    // as ARGV[1] so that the forgetting time stays at ARGV[2], as in the battle scripts.
    roles_ = script({}, kRoles);
    set_roles_ = script({}, kSetRoles);
    census_battles_ = script(kBattleCount, kCensusBattles);
    budget_ = script({}, kBudget);
}

RedisStore::~RedisStore() {
    // A completion failed by one connection's stop may send again: it must not reach one already gone.
    stopping_.store(true);
    // Done here and not left to member destruction: stopping a connection fails its commands, and
    // those completions still use the log, the recent counts and the other members.
    router_.reset();
    link_.reset();
}

// Encodes the command before returning, so the views in it need to last only for this call. A
// command with a key goes to the node holding that key's slot; one without, such as PING, may go
// to any node. With a single Redis the key plays no part. The completion can run before this
// returns, on the caller's own thread, when the command cannot be sent.
void RedisStore::send(const std::vector<std::string_view>& command, std::string_view key,
                      std::function<void(redisReply*)> done, bool large) {
    if (stopping_.load(std::memory_order_relaxed)) {
        done(nullptr);
        return;
    }
    if (!router_)
        link_->send(encode_command(command), std::move(done), large);
    else if (key.empty())
        router_->send_any(encode_command(command), std::move(done));
    else
        router_->send(hash_slot(key), encode_command(command), std::move(done), large);
}

// Turns a start_ form into a blocking call. It must not be called from a completion: that would
// hold up the connection's thread, which may be the one that has to deliver the awaited reply.
StoreReply RedisStore::wait_for(const std::function<void(StoreDone)>& start) {
    struct Wait {
        std::mutex mutex;
        std::condition_variable answered;
        std::optional<StoreReply> reply;
    };
    auto wait = std::make_shared<Wait>();
    // The lock is not held while start runs, because the completion may be called at once on this
    // same thread and takes the lock itself.
    start([wait](StoreReply&& reply) {
        // Notified under the lock: once it is released the waiter may return.
        std::lock_guard lock(wait->mutex);
        wait->reply = std::move(reply);
        wait->answered.notify_one();
    });
    std::unique_lock lock(wait->mutex);
    // The condition covers a reply that came before the wait began, as well as wake-ups without a
    // reply.
    wait->answered.wait(lock, [&] { return wait->reply.has_value(); });
    return std::move(*wait->reply);
}

// PING answers with a status reply. An error reply, for instance from a server that demands a
// login, counts as not reachable.
bool RedisStore::reachable() {
    StoreReply reply = wait_for([this](StoreDone done) {
        send({"PING"}, {}, [done = std::move(done)](redisReply* reply) {
            done({reply && reply->type == REDIS_REPLY_STATUS ? StoreStatus::ok : StoreStatus::unavailable});
        });
    });
    return reply.status == StoreStatus::ok;
}

// Remembers which files gave a large text when last read, so that run can mark the next read of
// them as large before its size is known. Large starts at 65536 bytes; a smaller read takes the
// file off the list again.
void RedisStore::note_read(const std::string& file, std::size_t bytes) {
    constexpr std::size_t kLarge = 64 * 1024;
    constexpr std::size_t kRemembered = 1024;
    const bool large = bytes >= kLarge;
    std::lock_guard lock(large_mutex_);
    if (!large) {
        if (!large_files_.empty())
            large_files_.erase(file);
        return;
    }
    // Bounds the memory by forgetting everything at 1024 names. A forgotten file costs only a
    // wrong guess at its next read, after which it is listed again.
    if (large_files_.size() >= kRemembered)
        large_files_.clear();
    large_files_.insert(file);
}

bool RedisStore::read_is_large(const std::string& file) const {
    std::lock_guard lock(large_mutex_);
    return !large_files_.empty() && large_files_.contains(file);
}

// Sends the script by its hash, falls back to the full source once if Redis does not know it, and
// hands the reply to `handle` and then to `done`. `script` is kept as a pointer and must outlive
// the call, which the store's own members do. A non-empty `read` names the file whose text comes
// back, for the size guess.
void RedisStore::run(const Script& script, std::vector<std::string> keys, std::vector<std::string> args,
                     ReplyHandler handle, StoreDone done, std::string read) {
    // Shared by the first attempt and the possible second one, so the keys, arguments and
    // completion are there until the last reply is in.
    struct Call {
        const Script* script;
        std::vector<std::string> keys, args;
        std::string key_count;
        ReplyHandler handle;
        StoreDone done;
        std::string read;  ///< the name of the file read, if any
        /// The keys of one script share a slot: the first names the node.
        std::string_view key() const {
            return keys.empty() ? std::string_view{} : std::string_view(keys.front());
        }
        // Builds the order Redis expects: verb, script or hash, number of keys, keys, arguments. A
        // slot call starts "EVALSHA", hash, "1", "kabloom:slot:3". The result views this object's
        // strings, which is why the key count is stored as text too.
        std::vector<std::string_view> command(std::string_view verb, std::string_view body) const {
            std::vector<std::string_view> out = {verb, body, key_count};
            out.insert(out.end(), keys.begin(), keys.end());
            out.insert(out.end(), args.begin(), args.end());
            return out;
        }
    };
    auto call = std::make_shared<Call>();
    call->script = &script;
    call->keys = std::move(keys);
    call->args = std::move(args);
    call->key_count = std::to_string(call->keys.size());
    call->handle = handle;
    call->done = std::move(done);
    call->read = std::move(read);
    const bool large = !call->read.empty() && read_is_large(call->read);
    // Sorts a reply into one of the statuses. No reply gives unavailable, an out-of-memory error
    // gives full, and any other error fails the handler's type check and gives unavailable again.
    auto finish = [this](Call& call, redisReply* reply) {
        StoreReply out{StoreStatus::unavailable};
        if (reply && reply->type == REDIS_REPLY_ERROR && out_of_memory(*reply)) {
            full_log_.note(
                [] { return std::string("battle store full (Redis is at its maxmemory): refusing writes"); });
            out.status = StoreStatus::full;
        } else if (reply) {
            // Set before the handler runs, so that the handler can replace it, as read_ok does
            // with too_large. If the handler rejects the reply, a fresh StoreReply drops whatever
            // it had filled in.
            out.status = StoreStatus::ok;
            if (!call.handle(*reply, out))
                out = StoreReply{StoreStatus::unavailable};
            else if (!call.read.empty())
                note_read(call.read, out.text.size());
        }
        call.done(std::move(out));
    };
    auto first = [this, call, finish, large](redisReply* reply) {
        // NOSCRIPT means that nothing ran, so sending the source cannot apply a write twice. A
        // missing reply is not retried, because the script may have run before the connection
        // broke.
        if (reply && reply->type == REDIS_REPLY_ERROR &&
            std::string_view(reply->str, reply->len).rfind("NOSCRIPT", 0) == 0) {
            // A Redis that has not seen the script yet (or has restarted): send it whole once. On a cluster
            // each node keeps its own scripts, and the same slot leads back to the node that said so.
            send(
                call->command("EVAL", call->script->source), call->key(),
                [call, finish](redisReply* again) { finish(*call, again); }, large);
            return;
        }
        finish(*call, reply);
    };
    send(call->command("EVALSHA", script.sha), call->key(), std::move(first), large);
}

// Runs the script only after the battles it touches have passed the budget. A refusal or failure
// there goes to `done` with its status, and the script is not sent.
void RedisStore::run_counted(std::vector<std::string> prefixes, std::string_view what, const Script& script,
                             std::vector<std::string> keys, std::vector<std::string> args,
                             ReplyHandler handle, StoreDone done, std::string read) {
    count_use(std::move(prefixes), what,
              [this, &script, keys = std::move(keys), args = std::move(args), handle, done = std::move(done),
               read = std::move(read)](StoreStatus counted) mutable {
                  if (counted != StoreStatus::ok) {
                      done(StoreReply{counted});
                      return;
                  }
                  run(script, std::move(keys), std::move(args), handle, std::move(done), std::move(read));
              });
}

// An empty string makes the scripts use Redis's own clock; a clock given to the store is read here
// instead.
std::string RedisStore::now_arg() const {
    return clock_ ? std::to_string(clock_()) : std::string();
}

// Serves only the memory of recent counts, which stays within this process. It is not sent to
// Redis, so a server clock that is off does not shift a battle's times.
Millis RedisStore::local_now() const {
    return clock_ ? clock_() : wall_millis();
}

// One step on the count of battles, which lives under a single key. The time passed is
// forget_after plus recount_every_, for example 600000 + 60000 = 660000 ms: a battle in use may go
// uncounted for one recount interval, and without the extra it could leave the count while its
// data is still kept.
void RedisStore::budget(std::string_view what, std::string_view prefix, BudgetDone done) {
    std::vector<std::string> args = {now_arg(), std::to_string(limits_.forget_after + recount_every_),
                                     std::to_string(limits_.max_battles), std::string(prefix),
                                     std::string(what)};
    run(budget_, {std::string(redis_scripts::kBudgetKey)}, std::move(args), read_count,
        [done = std::move(done)](StoreReply&& reply) {
            done(reply.status, static_cast<long long>(reply.seq));
        });
}

void RedisStore::log_no_room() {
    full_log_.note([this] {
        return "battle store full (" + std::to_string(limits_.max_battles) +
               " battles on this Redis): refusing new battles";
    });
}

// Works through the list from its back, calling itself from each reply. With A, B and C where B
// was counted lately, C is counted first, then A, and B costs no command. The first failure ends
// the chain and goes to `done`.
void RedisStore::count_use(std::vector<std::string> prefixes, std::string_view what, CountDone done) {
    // Those counted lately need no command; the others are counted one at a time, each from the last's reply.
    const Millis now = local_now();
    std::erase_if(prefixes, [&](const std::string& prefix) { return !recent_.due(prefix, now); });
    if (prefixes.empty()) {
        done(StoreStatus::ok);
        return;
    }
    // The time was taken before the command goes out, so the note made from the reply never makes
    // a count look newer than it is.
    std::string prefix = std::move(prefixes.back());
    prefixes.pop_back();
    // `what` is copied into a string because the caller's view may be gone when the reply comes.
    budget(what, prefix,
           [this, now, prefix, rest = std::move(prefixes), what = std::string(what), done = std::move(done)](
               StoreStatus status, long long counted) mutable {
               if (status != StoreStatus::ok) {
                   done(status);
                   return;
               }
               // A 1 means the battle is counted. Otherwise "use" is refused as full, while "keep"
               // goes on without a note, so a battle outside the count can still be read.
               if (counted == 1) {
                   recent_.note(prefix, now);
               } else if (what == "use") {
                   log_no_room();
                   done(StoreStatus::full);
                   return;
               }
               count_use(std::move(rest), what, std::move(done));
           });
}

// The first three arguments of the scripts that work on one file. Callers append theirs from
// ARGV[4] on, so the order here is part of each script's contract.
std::vector<std::string> RedisStore::battle_args(const DataFile& file) const {
    return {now_arg(), std::to_string(limits_.forget_after), std::to_string(file.suffix)};
}

// The last argument has two uses: the prefix for a battle about to start in the first press, and
// the prefix of the player's battle in settle. The other slot scripts do not look at it.
std::vector<std::string> RedisStore::slot_args(std::string_view device, std::string_view new_prefix) const {
    return {now_arg(),
            std::to_string(limits_.forget_after),
            std::to_string(limits_.wait_timeout),
            std::to_string(limits_.join_memory),
            std::string(device),
            std::string(new_prefix)};
}

void RedisStore::start_write_over(const DataFile& file, std::string_view content, StoreDone done) {
    auto args = battle_args(file);
    args.emplace_back(content);
    run_counted({file.prefix}, "use", write_over_, {battle_key(file.prefix)}, std::move(args), read_done,
                std::move(done));
}

// A numbered batch can be sent again after a lost reply: if the last number stored for the device
// is 7, a second 7 answers done and adds nothing. The limit also counts replies kept for repeats.
// With a limit of 1000, 600 bytes of text and 300 kept, 100 more fit and 101 are refused.
void RedisStore::start_append(const DataFile& file, std::string_view content,
                              const std::optional<Numbered>& batch, StoreDone done) {
    auto args = battle_args(file);
    args.emplace_back(content);
    args.push_back(std::to_string(limits_.max_file_bytes));
    args.push_back(batch ? batch->device : std::string());
    args.push_back(batch ? std::to_string(batch->number) : std::string());
    run_counted({file.prefix}, "use", append_, {battle_key(file.prefix)}, std::move(args), read_ok,
                std::move(done));
}

// Without `ack` the text is handed over once and not kept. With it, an unconfirmed reply is
// repeated with the new text behind it. Say reply 4 was "ab" and "cd" has come since: ack 3
// returns "abcd" as reply 5, ack 4 returns "cd" as reply 5.
void RedisStore::start_read_then_empty(const DataFile& file, const std::optional<Numbered>& ack,
                                       StoreDone done) {
    auto args = battle_args(file);
    args.push_back(ack ? ack->device : std::string());
    args.push_back(ack ? std::to_string(ack->number) : std::string());
    run_counted({file.prefix}, "use", read_then_empty_, {battle_key(file.prefix)}, std::move(args),
                read_reply, std::move(done), file.name());
}

// A battle that does not exist reads as an empty text and is not created by the look.
void RedisStore::start_read(const DataFile& file, StoreDone done) {
    // A read keeps a counted battle counted but never counts one anew.
    run_counted({file.prefix}, "keep", read_, {battle_key(file.prefix)}, battle_args(file), read_text,
                std::move(done), file.name());
}

// The state of one start_empty as it passes from completion to completion. The steps run strictly
// one after another, so it needs no lock.
struct RedisStore::Emptying {
    /// Each battle's keys (its key once per file) and arguments, in the order the battles first come.
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> battles;
    std::size_t next = 0;
    StoreDone done;
};

// Groups the files by battle and counts all the battles before the first is emptied, so a refusal
// by the budget leaves every file as it was. An empty list completes with ok and sends nothing.
void RedisStore::start_empty(std::span<const DataFile> files, StoreDone done) {
    // One script a battle, each with only that battle's key: on a cluster two battles may live on two
    // masters. The next battle's goes once the last one's is done, and a failure stops the run there.
    auto emptying = std::make_shared<Emptying>();
    emptying->done = std::move(done);
    std::vector<std::string> prefixes;
    std::vector<bool> taken(files.size(), false);
    // Each round takes the first file not yet taken and gathers the rest of its battle. Files A1,
    // B1, A2 give A with files 1 and 2, then B with file 1.
    for (std::size_t first = 0; first < files.size(); ++first) {
        if (taken[first])
            continue;
        std::vector<std::string> keys;
        std::vector<std::string> args = {now_arg(), std::to_string(limits_.forget_after)};
        for (std::size_t j = first; j < files.size(); ++j) {
            if (taken[j] || files[j].prefix != files[first].prefix)
                continue;
            taken[j] = true;
            // One key is pushed for each file even though it repeats, because the script pairs the
            // j-th key with argument 2 + j.
            keys.push_back(battle_key(files[j].prefix));
            args.push_back(std::to_string(files[j].suffix));
        }
        emptying->battles.emplace_back(std::move(keys), std::move(args));
        prefixes.push_back(files[first].prefix);
    }
    count_use(std::move(prefixes), "use", [this, emptying](StoreStatus counted) {
        if (counted != StoreStatus::ok)
            emptying->done(StoreReply{counted});
        else
            empty_next(emptying);
    });
}

void RedisStore::empty_next(const std::shared_ptr<Emptying>& emptying) {
    if (emptying->next == emptying->battles.size()) {
        emptying->done(StoreReply{StoreStatus::ok});
        return;
    }
    // The index moves on before the script is sent, since the completion may run at once and call
    // this method again. Each entry is visited once, so its keys and arguments can be moved out.
    auto& [keys, args] = emptying->battles[emptying->next++];
    run(empty_, std::move(keys), std::move(args), read_done, [this, emptying](StoreReply&& reply) {
        if (reply.status != StoreStatus::ok)
            emptying->done(std::move(reply));
        else
            empty_next(emptying);
    });
}

// A chain of up to four commands: take room under the new prefix, run the slot script, store the
// roles of a joined pair, and give the room back if no battle began under that prefix.
void RedisStore::start_slot_first(int slot, std::string_view device, std::string_view new_prefix,
                                  StoreDone done) {
    // Room for the battle is taken before the press and given back when the press starts none, so servers
    // pressing at once never pass the budget together.
    budget("new", new_prefix,
           [this, slot, device = std::string(device), prefix = std::string(new_prefix),
            done = std::move(done)](StoreStatus status, long long room) mutable {
               if (status != StoreStatus::ok) {
                   done(StoreReply{status});
                   return;
               }
               // Having no room does not end the press: joining a waiting player or repeating an
               // earlier press needs no new battle and still goes through.
               const bool taken = room == 1;
               // Without room the slot script is told of no new prefix: it answers "full" where it would
               // start one.
               auto args = slot_args(device, taken ? prefix : std::string());
               run(slot_first_, {slot_key(slot)}, std::move(args), read_join,
                   [this, taken, prefix = std::move(prefix),
                    done = std::move(done)](StoreReply&& reply) mutable {
                       const bool ok = reply.status == StoreStatus::ok;
                       // Only the exact new prefix shows that this press started a battle. If the
                       // slot answers "wait+a3" to a press that brought "b7", the player was
                       // already waiting under a3, and the room for b7 is returned.
                       const bool started = ok && taken && reply.text == "wait+" + prefix;
                       if (started)
                           recent_.note(prefix, local_now());
                       // The script's "full" is an ordinary text reply; here it becomes the status
                       // that callers check.
                       if (ok && reply.text == "full") {
                           log_no_room();
                           reply = StoreReply{StoreStatus::full};
                       }
                       keep_roles(std::move(reply), [this, taken, started, prefix = std::move(prefix),
                                                     done = std::move(done)](StoreReply&& reply) mutable {
                           // Nothing is to be returned when no room was taken, or when the started
                           // battle now uses it. In the remaining case the result of the "drop" is
                           // ignored, as the press has its answer either way.
                           if (!taken || started) {
                               done(std::move(reply));
                               return;
                           }
                           // The answer waits for the room to be back, so what follows it sees the room.
                           budget("drop", prefix,
                                  [reply = std::move(reply), done = std::move(done)](
                                      StoreStatus, long long) mutable { done(std::move(reply)); });
                       });
                   });
           });
}

// Passes on anything but a join with two named players unchanged. For those, the battle's prefix
// is the part after the plus sign: "join+a3" gives "a3".
void RedisStore::keep_roles(StoreReply&& join, StoreDone done) {
    if (join.status != StoreStatus::ok || !join.roles) {
        done(std::move(join));
        return;
    }
    // The roles live with their battle, not with the slot: a second step, which a repeated press takes again
    // should this one fail.
    std::string prefix = join.text.substr(join.text.find('+') + 1);
    // The names are copied out before `join` is moved into the shared reply below.
    std::vector<std::string> args = {now_arg(), std::to_string(limits_.forget_after), join.roles->player_1,
                                     join.roles->player_2};
    auto reply = std::make_shared<StoreReply>(std::move(join));
    // The roles have served their purpose once they are in the arguments, so the caller gets the
    // text alone.
    reply->roles.reset();
    run(set_roles_, {roles_key(prefix)}, std::move(args), read_done,
        [reply, done = std::move(done)](StoreReply&& kept) {
            // If the roles could not be stored, the failure replaces the join. The slot still
            // holds the pair, so within the join memory another press by player 2 gets the same
            // join and names, until that player has begun its match.
            done(kept.status == StoreStatus::ok ? std::move(*reply) : std::move(kept));
        });
}

// The slot calls from here on skip the budget, since none of them can start a battle.
void RedisStore::start_slot_conti(int slot, std::string_view device, StoreDone done) {
    run(slot_conti_, {slot_key(slot)}, slot_args(device, {}), read_text, std::move(done));
}

// The script marks the player only if the slot's last pair has this prefix, so a late call for an
// older battle leaves a newer pair alone. Once marked, the player's next press is a new one, not a
// repeat of the join.
void RedisStore::start_slot_settle(int slot, std::string_view prefix, std::string_view device,
                                   StoreDone done) {
    run(slot_settle_, {slot_key(slot)}, slot_args(device, prefix), read_text, std::move(done));
}

// Not a pure look: the shared prelude first clears a waiting player or a pair whose time is up,
// and renews the slot's expiry.
void RedisStore::start_slot_read(int slot, StoreDone done) {
    run(slot_read_, {slot_key(slot)}, slot_args({}, {}), read_text, std::move(done));
}

// Completes with ok and no roles when the battle has none stored.
void RedisStore::start_roles(std::string_view prefix, StoreDone done) {
    std::vector<std::string> args = {now_arg(), std::to_string(limits_.forget_after)};
    run(roles_, {roles_key(prefix)}, std::move(args), read_roles, std::move(done));
}

// The blocking forms wait for the same commands' replies.

StoreStatus RedisStore::write_over(const DataFile& file, std::string_view content) {
    return wait_for([&](StoreDone done) { start_write_over(file, content, std::move(done)); }).status;
}

StoreStatus RedisStore::append(const DataFile& file, std::string_view content,
                               const std::optional<Numbered>& batch) {
    return wait_for([&](StoreDone done) { start_append(file, content, batch, std::move(done)); }).status;
}

// The blocking reads write to `out` only on success, so the caller's earlier value survives a
// failure.
StoreStatus RedisStore::read_then_empty(const DataFile& file, const std::optional<Numbered>& ack,
                                        ReadReply& out) {
    StoreReply reply = wait_for([&](StoreDone done) { start_read_then_empty(file, ack, std::move(done)); });
    if (reply.status == StoreStatus::ok)
        out = ReadReply{std::move(reply.text), reply.seq};
    return reply.status;
}

StoreStatus RedisStore::read(const DataFile& file, std::string& out) {
    StoreReply reply = wait_for([&](StoreDone done) { start_read(file, std::move(done)); });
    if (reply.status == StoreStatus::ok)
        out = std::move(reply.text);
    return reply.status;
}

StoreStatus RedisStore::empty(std::span<const DataFile> files) {
    return wait_for([&](StoreDone done) { start_empty(files, std::move(done)); }).status;
}

StoreStatus RedisStore::slot_first(int slot, std::string_view device, std::string_view new_prefix,
                                   std::string& reply) {
    StoreReply got =
        wait_for([&](StoreDone done) { start_slot_first(slot, device, new_prefix, std::move(done)); });
    if (got.status == StoreStatus::ok)
        reply = std::move(got.text);
    return got.status;
}

StoreStatus RedisStore::slot_conti(int slot, std::string_view device, std::string& reply) {
    StoreReply got = wait_for([&](StoreDone done) { start_slot_conti(slot, device, std::move(done)); });
    if (got.status == StoreStatus::ok)
        reply = std::move(got.text);
    return got.status;
}

StoreStatus RedisStore::slot_settle(int slot, std::string_view prefix, std::string_view device) {
    return wait_for([&](StoreDone done) { start_slot_settle(slot, prefix, device, std::move(done)); }).status;
}

StoreStatus RedisStore::slot_read(int slot, std::string& out) {
    StoreReply got = wait_for([&](StoreDone done) { start_slot_read(slot, std::move(done)); });
    if (got.status == StoreStatus::ok)
        out = std::move(got.text);
    return got.status;
}

StoreStatus RedisStore::roles(std::string_view prefix, std::optional<BattleRoles>& out) {
    StoreReply got = wait_for([&](StoreDone done) { start_roles(prefix, std::move(done)); });
    // Unlike the other blocking reads, this clears `out` on failure, so old roles are not taken
    // for the battle's.
    out = got.status == StoreStatus::ok ? std::move(got.roles) : std::nullopt;
    return got.status;
}

// Gathers battles live, players waiting and battles held, and fills `out` only when every part has
// succeeded.
StoreStatus RedisStore::census(StoreCensus& out) {
    StoreCensus counted;
    StoreStatus status = StoreStatus::ok;
    if (router_) {
        status = cluster_census(counted);
    } else {
        // The wait time-out is passed twice: once as the window in which a battle must have been
        // touched to count as live, once as the limit for a waiting player.
        std::vector<std::string> args = {now_arg(), std::to_string(limits_.wait_timeout),
                                         std::to_string(limits_.wait_timeout)};
        StoreReply got = wait_for(
            [&](StoreDone done) { run(census_, {}, std::move(args), read_census, std::move(done)); });
        status = got.status;
        counted = got.census;
    }
    if (status != StoreStatus::ok)
        return status;
    // The budget's count follows the census's reply.
    StoreReply held = wait_for([this](StoreDone done) {
        // Asks for the count without naming a battle. This goes through the same budget script on
        // a single Redis and on a cluster.
        budget("count", {}, [done = std::move(done)](StoreStatus status, long long held) {
            StoreReply reply{status};
            reply.census.battles_held = static_cast<std::uint64_t>(held);
            done(std::move(reply));
        });
    });
    if (held.status != StoreStatus::ok)
        return held.status;
    counted.battles_held = held.census.battles_held;
    out = counted;
    return StoreStatus::ok;
}

// Adds up the battles of the masters, asked one after another. Each key belongs to one master, so
// nothing is counted twice: 12, 7 and 9 give 28. One master that fails ends the census, so a
// partial sum is not passed off as the total.
StoreStatus RedisStore::cluster_census(StoreCensus& out) {
    out = {};
    const std::string now = now_arg();
    const std::string live = std::to_string(limits_.wait_timeout);
    // EVAL, not EVALSHA: a census runs once per scrape, and each master may not have the script yet.
    const std::string command = encode_command({"EVAL", census_battles_.source, "0", now, live});
    for (const std::string& master : router_->masters()) {
        StoreReply got = wait_for([&](StoreDone done) {
            router_->send_to(master, command, [done = std::move(done)](redisReply* reply) {
                StoreReply counted{StoreStatus::unavailable};
                if (reply && reply->type == REDIS_REPLY_INTEGER) {
                    counted.status = StoreStatus::ok;
                    counted.census.battles_live = static_cast<std::uint64_t>(reply->integer);
                }
                done(std::move(counted));
            });
        });
        if (got.status != StoreStatus::ok)
            return got.status;
        out.battles_live += got.census.battles_live;
    }
    // Each slot is read by its own key, which the router takes to the right master. The text is
    // "waiting" or empty, so a slot adds at most one player.
    for (int slot = 1; slot <= kBattleSlots; ++slot) {
        std::string text;
        if (StoreStatus status = slot_read(slot, text); status != StoreStatus::ok)
            return status;
        out.players_waiting += text.empty() ? 0 : 1;
    }
    return StoreStatus::ok;
}

// Subscribes to the channels of all battles by a pattern. On a cluster the first seed is enough,
// because cluster nodes pass published messages on to each other; the list of seeds must not be
// empty.
std::unique_ptr<ChangeFeed> RedisStore::watch(FileChanged listener) {
    // The channel is the battle's key; the message the file's number.
    return std::make_unique<RedisChanges>(
        router_ ? seeds_.front() : address_, std::string(kBattleKey) + "{*}",
        [listener = std::move(listener)](std::string_view channel, std::string_view message) {
            // Accepts one digit within the range of file numbers and drops anything else: "3"
            // means file 3 if there are more than three files, while "12" is ignored.
            auto prefix = prefix_of_channel(channel);
            if (!prefix || message.size() != 1 || message[0] < '0' ||
                message[0] >= '0' + static_cast<int>(kBattleSuffixes.size()))
                return;
            listener(DataFile{std::string(*prefix), message[0] - '0'});
        });
}

// Exactly one of the two is set, depending on the constructor used.
std::uint64_t RedisStore::round_trips() const {
    return router_ ? router_->round_trips() : link_->round_trips();
}

}  // namespace kb::server

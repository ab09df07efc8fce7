#include "memory_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace kb::server {

namespace {

// A file keeps numbers for this many devices; the least recently used goes first. Two devices use a battle.
constexpr std::size_t kSessionsPerFile = 8;

}  // namespace

Millis wall_millis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

MemoryStore::MemoryStore(BattleLimits limits, StoreClock clock, Log log)
    : limits_(limits), clock_(std::move(clock)), full_log_(std::move(log)) {}

MemoryStore::Shard& MemoryStore::shard_of(const std::string& prefix) {
    return shards_[std::hash<std::string>{}(prefix) % shards_.size()];
}

MemoryStore::Battle* MemoryStore::battle(Shard& shard, const std::string& prefix, Millis now, bool create) {
    if (now - shard.swept >= limits_.forget_after / 10)
        sweep(shard, now);
    auto it = shard.battles.find(prefix);
    if (it != shard.battles.end() && now - it->second.touched >= limits_.forget_after) {
        forget(it->second);
        shard.battles.erase(it);
        it = shard.battles.end();
    }
    if (it == shard.battles.end()) {
        if (!create)
            return nullptr;
        if (battle_count_.load() >= limits_.max_battles) {
            // Forgotten battles elsewhere still count until their shard is swept: sweep the shards no one
            // holds now (waiting for one could deadlock with a caller that holds several).
            for (Shard& other : shards_) {
                std::unique_lock other_lock(other.mutex, std::defer_lock);
                if (&other != &shard && other_lock.try_lock())
                    sweep(other, now);
            }
        }
        if (battle_count_.fetch_add(1) >= limits_.max_battles) {
            battle_count_.fetch_sub(1);
            log_full("new battles");
            return nullptr;
        }
        it = shard.battles.emplace(prefix, Battle{}).first;
    }
    it->second.touched = now;
    return &it->second;
}

void MemoryStore::sweep(Shard& shard, Millis now) {
    shard.swept = now;
    std::erase_if(shard.battles, [&](const auto& entry) {
        bool stale = now - entry.second.touched >= limits_.forget_after;
        if (stale)
            forget(entry.second);
        return stale;
    });
}

void MemoryStore::forget(const Battle& battle) {
    battle_count_.fetch_sub(1);
    std::size_t bytes = 0;
    for (const File& file : battle.files)
        bytes += bytes_of(file);
    stored_bytes_.fetch_sub(bytes);
}

std::size_t MemoryStore::bytes_of(const File& file) {
    std::size_t bytes = file.text.size();
    for (const auto& [device, session] : file.sessions)
        bytes += session.kept.size();
    return bytes;
}

void MemoryStore::account(std::size_t before, const File& file) {
    std::size_t after = bytes_of(file);
    if (after >= before)
        stored_bytes_.fetch_add(after - before);
    else
        stored_bytes_.fetch_sub(before - after);
}

bool MemoryStore::over_budget(std::size_t growth) {
    // Checked, then counted, under one battle's lock: concurrent writes to other battles may pass the
    // budget by at most one request body each.
    if (stored_bytes_.load() + growth <= limits_.max_stored_bytes)
        return false;
    log_full("writes that grow the files");
    return true;
}

void MemoryStore::log_full(const char* what) {
    full_log_.note([&] {
        char line[200];
        std::snprintf(
            line, sizeof line, "battle store full (%zu of %zu battles, %zu of %zu bytes): refusing %s",
            battle_count_.load(), limits_.max_battles, stored_bytes_.load(), limits_.max_stored_bytes, what);
        return std::string(line);
    });
}

MemoryStore::Session& MemoryStore::session(File& file, std::string_view device, Millis now) {
    auto it = file.sessions.find(device);
    if (it == file.sessions.end()) {
        if (file.sessions.size() >= kSessionsPerFile) {
            file.sessions.erase(
                std::min_element(file.sessions.begin(), file.sessions.end(),
                                 [](const auto& a, const auto& b) { return a.second.used < b.second.used; }));
        }
        it = file.sessions.emplace(std::string(device), Session{}).first;
    }
    it->second.used = now;
    return it->second;
}

/// Removes its listener, waiting for a call in progress.
class MemoryStore::Feed final : public ChangeFeed {
  public:
    explicit Feed(MemoryStore& store) : store_(store) {}
    ~Feed() override {
        store_.listener_.store(nullptr);
        // A call that counted itself before the listener went may still be running; later ones see none.
        while (store_.listener_calls_.load() > 0)
            std::this_thread::yield();
        std::lock_guard lock(store_.listener_mutex_);
        store_.listening_.reset();
    }

  private:
    MemoryStore& store_;
};

std::unique_ptr<ChangeFeed> MemoryStore::watch(FileChanged listener) {
    std::lock_guard lock(listener_mutex_);
    listening_ = std::make_unique<FileChanged>(std::move(listener));
    listener_.store(listening_.get());
    return std::make_unique<Feed>(*this);
}

void MemoryStore::changed(const DataFile& file) {
    // No lock on this path, taken by every write: a count of calls in progress and an atomic pointer.
    listener_calls_.fetch_add(1);
    if (FileChanged* listener = listener_.load())
        (*listener)(file);
    listener_calls_.fetch_sub(1);
}

StoreStatus MemoryStore::write_over(const DataFile& file, std::string_view content) {
    {
        Shard& shard = shard_of(file.prefix);
        std::lock_guard lock(shard.mutex);
        Battle* b = battle(shard, file.prefix, clock_(), true);
        if (!b)
            return StoreStatus::full;
        File& f = b->files[static_cast<std::size_t>(file.suffix)];
        const std::size_t before = bytes_of(f);
        if (content.size() > before && over_budget(content.size() - before))
            return StoreStatus::full;
        f.text.assign(content);
        f.sessions.clear();
        account(before, f);
    }
    changed(file);
    return StoreStatus::ok;
}

StoreStatus MemoryStore::append(const DataFile& file, std::string_view content,
                                const std::optional<Numbered>& batch) {
    bool appended = false;
    StoreStatus status = append_locked(file, content, batch, appended);
    if (appended)
        changed(file);
    return status;
}

StoreStatus MemoryStore::append_locked(const DataFile& file, std::string_view content,
                                       const std::optional<Numbered>& batch, bool& appended) {
    Shard& shard = shard_of(file.prefix);
    std::lock_guard lock(shard.mutex);
    Millis now = clock_();
    Battle* b = battle(shard, file.prefix, now, true);
    if (!b)
        return StoreStatus::full;
    File& f = b->files[static_cast<std::size_t>(file.suffix)];
    const std::size_t before = bytes_of(f);
    Session* s = batch ? &session(f, batch->device, now) : nullptr;
    // Making the session may have let another device's go, with its kept reply.
    account(before, f);
    if (s && s->batch && batch->number <= *s->batch)
        return StoreStatus::ok;  // a repeat of a batch already appended
    // Text kept for readers that have not acknowledged it yet counts too, every reader's: it is held here
    // until it is handed out again, so a file never holds more than its limit in all.
    std::size_t kept = 0;
    for (const auto& [device, other] : f.sessions)
        kept += other.kept.size();
    if (f.text.size() + kept + content.size() > limits_.max_file_bytes)
        return StoreStatus::too_large;
    if (over_budget(content.size()))
        return StoreStatus::full;
    f.text.append(content);
    stored_bytes_.fetch_add(content.size());
    appended = true;
    if (s)
        s->batch = batch->number;
    return StoreStatus::ok;
}

StoreStatus MemoryStore::read_then_empty(const DataFile& file, const std::optional<Numbered>& ack,
                                         ReadReply& out) {
    bool emptied = false;
    StoreStatus status = take_locked(file, ack, out, emptied);
    if (emptied)
        changed(file);
    return status;
}

StoreStatus MemoryStore::take_locked(const DataFile& file, const std::optional<Numbered>& ack, ReadReply& out,
                                     bool& emptied) {
    Shard& shard = shard_of(file.prefix);
    std::lock_guard lock(shard.mutex);
    Millis now = clock_();
    Battle* b = battle(shard, file.prefix, now, true);
    if (!b)
        return StoreStatus::full;
    File& f = b->files[static_cast<std::size_t>(file.suffix)];
    const std::size_t before = bytes_of(f);
    emptied = !f.text.empty();
    if (!ack) {
        out.text = std::move(f.text);
        out.seq = 0;
        f.text.clear();
        account(before, f);
        return StoreStatus::ok;
    }
    Session& s = session(f, ack->device, now);
    if (ack->number >= s.seq) {
        // The last reply arrived (or the numbers are from before the file restarted): let it go.
        s.kept.clear();
        s.seq = ack->number;
    }
    s.kept += f.text;
    f.text.clear();
    s.seq += 1;
    out.text = s.kept;
    out.seq = s.seq;
    account(before, f);
    return StoreStatus::ok;
}

StoreStatus MemoryStore::read(const DataFile& file, std::string& out) {
    Shard& shard = shard_of(file.prefix);
    std::lock_guard lock(shard.mutex);
    Battle* b = battle(shard, file.prefix, clock_(), false);
    out = b ? b->files[static_cast<std::size_t>(file.suffix)].text : std::string();
    return StoreStatus::ok;
}

StoreStatus MemoryStore::empty(std::span<const DataFile> files) {
    // One lock at a time in a fixed order, all held together, so the emptying is one step.
    std::array<bool, std::tuple_size_v<decltype(shards_)>> needed{};
    for (const DataFile& file : files)
        needed[static_cast<std::size_t>(&shard_of(file.prefix) - shards_.data())] = true;
    {
        std::vector<std::unique_lock<std::mutex>> locks;
        for (std::size_t i = 0; i < needed.size(); ++i) {
            if (needed[i])
                locks.emplace_back(shards_[i].mutex);
        }
        Millis now = clock_();
        for (const DataFile& file : files) {
            // A battle the budget has no room for has nothing to empty.
            Battle* b = battle(shard_of(file.prefix), file.prefix, now, true);
            if (!b)
                continue;
            File& f = b->files[static_cast<std::size_t>(file.suffix)];
            const std::size_t before = bytes_of(f);
            f.text.clear();
            f.sessions.clear();
            account(before, f);
        }
    }
    for (const DataFile& file : files)
        changed(file);
    return StoreStatus::ok;
}

// The caller holds slots_mutex_. Run before a slot is looked at, so that a lapsed wait or join
// counts as absent.
void MemoryStore::expire(Slot& slot, Millis now) const {
    if (slot.waiting && now - slot.waiting->last_seen >= limits_.wait_timeout)
        slot.waiting.reset();
    if (slot.joined && now - slot.joined->at >= limits_.forget_after)
        slot.joined.reset();
}

StoreStatus MemoryStore::slot_first(int slot, std::string_view device, std::string_view new_prefix,
                                    std::string& reply) {
    std::lock_guard lock(slots_mutex_);
    Millis now = clock_();
    Slot& s = slots_[static_cast<std::size_t>(slot - 1)];
    expire(s, now);
    bool known = !device.empty();
    if (s.waiting && known && s.waiting->device == device) {
        if (!s.waiting->polled) {
            // Its reply was lost before it could poll: the same answer again.
            s.waiting->last_seen = now;
            reply = "wait+" + s.waiting->prefix;
        } else {
            s.waiting.reset();  // a Cancel
            reply = "cancel";
        }
        return StoreStatus::ok;
    }
    if (s.joined && known && now - s.joined->at < limits_.join_memory) {
        // A repeated press of either player of the battle just joined (a lost reply, or a Cancel that
        // arrived after the battle started) gets its first answer and changes nothing.
        if (s.joined->player_2 == device && !s.joined->settled_2) {
            reply = "join+" + s.joined->prefix;
            return StoreStatus::ok;
        }
        if (s.joined->player_1 == device && !s.joined->settled_1) {
            reply = "wait+" + s.joined->prefix;
            return StoreStatus::ok;
        }
    }
    if (s.waiting) {
        s.joined = Joined{s.waiting->device, std::string(device), s.waiting->prefix, now};
        if (known && !s.waiting->device.empty()) {
            if (roles_.size() >= limits_.max_battles)
                std::erase_if(roles_, [&](const auto& entry) {
                    return now - entry.second.used >= limits_.forget_after;
                });
            // Still full of battles in play: one of them loses its roles and keeps the plain behaviour.
            if (roles_.size() >= limits_.max_battles)
                roles_.erase(roles_.begin());
            roles_[s.waiting->prefix] = Remembered{{s.waiting->device, std::string(device)}, now};
        }
        reply = "join+" + s.waiting->prefix;
        s.waiting.reset();
        return StoreStatus::ok;
    }
    s.waiting = Waiting{std::string(device), std::string(new_prefix), false, now};
    reply = "wait+" + std::string(new_prefix);
    return StoreStatus::ok;
}

StoreStatus MemoryStore::slot_conti(int slot, std::string_view device, std::string& reply) {
    std::lock_guard lock(slots_mutex_);
    Millis now = clock_();
    Slot& s = slots_[static_cast<std::size_t>(slot - 1)];
    expire(s, now);
    // A poll without a device id cannot be told apart: it is answered for whoever waits, but keeps alive
    // only a waiter that joined without one too, so an anonymous poller cannot hold a slot it does not own.
    if (s.waiting && s.waiting->device == device) {
        s.waiting->polled = true;
        s.waiting->last_seen = now;
        reply = "wait";
    } else if (s.waiting && device.empty()) {
        reply = "wait";
    } else if (s.joined && (device.empty() || s.joined->player_1 == device)) {
        reply = "join";
    } else {
        reply.clear();
    }
    return StoreStatus::ok;
}

StoreStatus MemoryStore::slot_read(int slot, std::string& out) {
    std::lock_guard lock(slots_mutex_);
    Slot& s = slots_[static_cast<std::size_t>(slot - 1)];
    expire(s, clock_());
    out = s.waiting ? "waiting" : "";
    return StoreStatus::ok;
}

StoreStatus MemoryStore::slot_settle(int slot, std::string_view prefix, std::string_view device) {
    std::lock_guard lock(slots_mutex_);
    Slot& s = slots_[static_cast<std::size_t>(slot - 1)];
    // The prefix must match, so a late call for an earlier battle changes nothing. A set flag ends
    // that player's repeated answers in slot_first.
    if (s.joined && s.joined->prefix == prefix && !device.empty()) {
        s.joined->settled_1 = s.joined->settled_1 || s.joined->player_1 == device;
        s.joined->settled_2 = s.joined->settled_2 || s.joined->player_2 == device;
    }
    return StoreStatus::ok;
}

StoreStatus MemoryStore::roles(std::string_view prefix, std::optional<BattleRoles>& out) {
    std::lock_guard lock(slots_mutex_);
    const Millis now = clock_();
    out.reset();
    auto it = roles_.find(std::string(prefix));
    if (it == roles_.end())
        return StoreStatus::ok;
    if (now - it->second.used >= limits_.forget_after) {
        roles_.erase(it);
        return StoreStatus::ok;
    }
    it->second.used = now;
    out = it->second.roles;
    return StoreStatus::ok;
}

StoreStatus MemoryStore::census(StoreCensus& out) {
    const Millis now = clock_();
    out = {};
    for (auto& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        for (const auto& [prefix, battle] : shard.battles) {
            out.battles_live += now - battle.touched < limits_.wait_timeout;
            out.battles_held += now - battle.touched < limits_.forget_after;
        }
    }
    std::lock_guard lock(slots_mutex_);
    for (Slot& slot : slots_) {
        expire(slot, now);
        out.players_waiting += slot.waiting.has_value();
    }
    return StoreStatus::ok;
}

std::size_t MemoryStore::battles() const {
    std::size_t count = 0;
    for (auto& shard : shards_) {
        // Shards are locked one after another, so the sum need not match any single moment.
        std::lock_guard lock(shard.mutex);
        count += shard.battles.size();
    }
    return count;
}

}  // namespace kb::server

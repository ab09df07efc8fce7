#include "battle_scripts.h"

#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "late_answer.h"

namespace kb::server {

namespace {

constexpr std::string_view kWriteOver = "bomber_write_over.php";
constexpr std::string_view kKeepThenInsert = "bomber_keep_then_insert.php";
constexpr std::string_view kReadThenEmpty = "bomber_read_then_empty.php";
constexpr std::string_view kEmptyFour = "bomber_empty_4_file.php";
constexpr std::string_view kReadBattleFirst = "bomber_read_battle_first.php";
constexpr std::string_view kReadBattleConti = "bomber_read_battle_conti.php";
// A script must be listed here to be reached; any other name is taken for a file name.
constexpr std::array<std::string_view, 6> kScripts = {kWriteOver, kKeepThenInsert,  kReadThenEmpty,
                                                      kEmptyFour, kReadBattleFirst, kReadBattleConti};

// The reads that may be held, by file: the map, the event files read then emptied, and the state files and
// readiness flag polled by GET. The readiness flag's emptying is never held: it would swallow the "ok".
constexpr std::array<bool, 6> kHeldTakes = {true, false, false, true, false, true};
constexpr std::array<bool, 6> kHeldGets = {false, true, true, false, true, false};

// Who writes each file (1 or 2) and who reads then empties it (0: either; the readiness flag is cleared by
// player 1 at its scene's start and taken by player 2 too), by suffix.
constexpr std::array<int, 6> kWriter = {1, 2, 1, 1, 2, 2};
constexpr std::array<int, 6> kTaker = {2, 0, 2, 2, 1, 1};

constexpr std::size_t kMaxDeviceLength = 128;
// Ack and batch numbers stay exact in every store (Redis scripts count in doubles).
constexpr std::uint64_t kMaxNumber = (std::uint64_t{1} << 53) - 1;

Response text(int status, std::string body) {
    return Response{status, std::move(body)};
}

Response refused(std::string why) {
    return text(400, std::move(why) + "\n");
}

Response from_status(StoreStatus status, std::string body = {}) {
    switch (status) {
        case StoreStatus::ok:
            return text(200, std::move(body));
        case StoreStatus::too_large:
            return text(413, "the file would grow too large\n");
        case StoreStatus::full:
            return text(503, "battle store full\n");
        case StoreStatus::unavailable:
            break;
    }
    return text(503, "battle store unavailable\n");
}

/// Device ids are opaque to the server: up to 128 visible ASCII characters.
bool valid_device(std::string_view id) {
    if (id.size() > kMaxDeviceLength)
        return false;
    for (char c : id) {
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

/// A number header: absent gives nothing and true; a malformed one gives false.
bool number_header(const Request& request, const std::string& name, const std::string& device,
                   std::optional<Numbered>& out) {
    const std::string* value = request.header(name);
    if (!value)
        return true;
    std::uint64_t number = 0;
    const char* end = value->data() + value->size();
    auto [ptr, ec] = std::from_chars(value->data(), end, number);
    // `from_chars` takes no plus sign or space and stops at the first non-digit, so "+5", " 5" and
    // "12a" are all refused. 9007199254740991 is the largest number accepted.
    if (value->empty() || ec != std::errc{} || ptr != end || number > kMaxNumber)
        return false;
    out = Numbered{device, number};
    return true;
}

constexpr std::string_view kHoldHeader = "X-Kabloom-Hold";

/// Every reply of the exchange says, once, that reads may be held, and for how long at most.
Response announced(Response response) {
    for (const auto& [name, value] : response.headers) {
        if (name == kHoldHeader)
            return response;
    }
    response.headers.emplace_back(kHoldHeader, std::to_string(BattleScripts::kMaxWaitMs));
    return response;
}

/// A strong entity tag of `text`, the same on every server of one store: FNV-1a steps over 8-byte words in
/// four lanes (a battle file may be 1 MiB, and a byte at a time costs a millisecond there), folded with the
/// tail and the length and mixed. Each step is one-to-one in the hash, so texts of one length that differ
/// in one word never share a tag.
std::string etag_of(std::string_view text) {
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t lanes[4] = {14695981039346656037ull, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full,
                              0x165667b19e3779f9ull};
    std::size_t at = 0;
    for (; at + 32 <= text.size(); at += 32) {
        for (std::size_t lane = 0; lane < 4; ++lane) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + at + 8 * lane, 8);
            lanes[lane] = (lanes[lane] ^ word) * kPrime;
        }
    }
    std::uint64_t hash = lanes[0];
    for (std::size_t lane = 1; lane < 4; ++lane)
        hash = (hash ^ lanes[lane]) * kPrime;
    for (; at < text.size(); ++at)
        hash = (hash ^ static_cast<unsigned char>(text[at])) * kPrime;
    hash = (hash ^ text.size()) * kPrime;
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    char out[20];
    std::snprintf(out, sizeof out, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return out;
}

/// True when an "If-None-Match" list names `etag` (or is "*"); weak tags compare as strong ones here.
bool none_match(std::string_view list, std::string_view etag) {
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string_view tag = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t'))
            tag.remove_prefix(1);
        while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t'))
            tag.remove_suffix(1);
        if (tag.rfind("W/", 0) == 0)
            tag.remove_prefix(2);
        if (tag == "*" || tag == etag)
            return true;
    }
    return false;
}

}  // namespace

/// Counts the requests whose work has not ended, for the destructor to wait on. The count is atomic (every
/// request moves it); the lock is taken only to wake the destructor.
struct BattleScripts::InFlight {
    std::atomic<std::size_t> count{0};
    std::mutex mutex;
    std::condition_variable idle;
};

/// One request's work: its answer, and its place among the requests in progress while it lives.
struct BattleScripts::Exchange {
    explicit Exchange(std::shared_ptr<InFlight> in_flight) : in_flight(std::move(in_flight)) {
        this->in_flight->count.fetch_add(1, std::memory_order_relaxed);
    }
    ~Exchange() {
        if (in_flight->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard lock(in_flight->mutex);
            in_flight->idle.notify_all();
        }
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    void give(Response response) { answer->give(announced(std::move(response))); }
    /// A check's verdict, when it must answer (its last), as this request's answer.
    static HeldReads::Verdict verdict_to(ExchangePtr exchange) {
        return [exchange = std::move(exchange)](std::optional<Response> response) {
            if (response)
                exchange->give(std::move(*response));
        };
    }

    const std::shared_ptr<InFlight> in_flight;
    const std::shared_ptr<LateAnswer> answer = std::make_shared<LateAnswer>();
};

BattleScripts::BattleScripts(BattleStore& store, const BattlePrefixes& prefixes, HoldLimits holds,
                             unsigned presses_per_minute)
    : store_(store),
      prefixes_(prefixes),
      hold_limits_(holds),
      presses_(presses_per_minute),
      in_flight_(std::make_shared<InFlight>()) {}

BattleScripts::~BattleScripts() {
    feed_.reset();
    held_.reset();
    // Every store operation completes (a store across the network fails it after its time-out at most).
    std::unique_lock lock(in_flight_->mutex);
    in_flight_->idle.wait(lock, [&] { return in_flight_->count.load(std::memory_order_acquire) == 0; });
}

void BattleScripts::add_to(HttpServer& server) {
    server.add_folder_route(
        std::string(kFolder), [this](const Request& request) { return handle(request); },
        std::vector<std::string>(kScripts.begin(), kScripts.end()));
    if (held_)
        return;
    held_ = std::make_unique<HeldReads>(
        hold_limits_, [&server](std::function<void()> job) { server.run_job(std::move(job)); });
    feed_ = store_.watch([held = held_.get()](const DataFile& file) { held->changed(file.name()); });
}

bool BattleScripts::wait_of(const Request& request, std::optional<std::chrono::milliseconds>& out) const {
    std::optional<Numbered> wait;
    if (!number_header(request, "x-kabloom-wait", {}, wait))
        return false;
    if (wait && wait->number > 0 && held_)
        out = std::chrono::milliseconds(std::min<std::uint64_t>(wait->number, kMaxWaitMs));
    return true;
}

Response BattleScripts::handle(const Request& request) const {
    std::string_view name = std::string_view(request.path).substr(kFolder.size() + 1);
    if (name.find('/') != std::string_view::npos)
        return announced(text(404, "not found\n"));
    std::string device;
    if (const std::string* header = request.header("x-kabloom-device")) {
        if (!valid_device(*header))
            return announced(refused("bad device id"));
        device = *header;
    }
    // The work may wait on the store: its answer is returned here when it is in by then (a store in
    // memory), and the request is held until it comes otherwise.
    auto exchange = std::make_shared<Exchange>(in_flight_);
    std::shared_ptr<LateAnswer> answer = exchange->answer;
    route(request, device, exchange);
    exchange.reset();
    return announced(answer->take_or_hold(request));
}

void BattleScripts::route(const Request& request, const std::string& device,
                          const ExchangePtr& exchange) const {
    std::string_view name = std::string_view(request.path).substr(kFolder.size() + 1);
    for (std::string_view script_name : kScripts) {
        if (name == script_name) {
            if (request.method != "POST")
                return exchange->give(text(405, "method not allowed\n"));
            return script(name, request, device, exchange);
        }
    }
    auto slot = parse_slot_file(name);
    auto file = slot ? std::nullopt : split_data_file(name);
    if (!slot && (!file || !prefixes_.valid(file->prefix)))
        return exchange->give(text(404, "not found\n"));
    if (request.method != "GET" && request.method != "HEAD")
        return exchange->give(text(405, "method not allowed\n"));
    if (file)
        return read_file(*file, request, device, exchange);
    store_.start_slot_read(*slot, [exchange](StoreReply&& reply) {
        exchange->give(from_status(reply.status, std::move(reply.text)));
    });
}

void BattleScripts::read_file(const DataFile& file, const Request& request, const std::string& device,
                              const ExchangePtr& exchange) const {
    // What the request asks is read here: the request itself is gone once the handler has returned.
    std::optional<std::chrono::milliseconds> wait;
    const bool wait_ok = wait_of(request, wait);
    const std::string* if_none_match = request.header("if-none-match");
    std::optional<std::string> tags = if_none_match ? std::optional(*if_none_match) : std::nullopt;
    const bool held =
        wait && tags && request.method == "GET" && kHeldGets[static_cast<std::size_t>(file.suffix)];
    // Ended early (a newer read, a stop), it says the client's text is still current.
    const Response ended = announced(text(304, ""));
    if (held)
        exchange->answer->set_on_stop(ended);
    const bool holdable = static_cast<bool>(request.hold);
    refused_use(
        file, Use::read, device,
        [this, file, device, tags, wait, wait_ok, held, ended, holdable, client = request.client,
         exchange](std::optional<Response> refusal) {
            if (refusal)
                return exchange->give(std::move(*refusal));
            if (!wait_ok)
                return exchange->give(refused("bad wait"));
            auto check = [this, file, device, tags](bool last, HeldReads::Verdict verdict) {
                store_.start_read(
                    file, [this, file, device, tags, last, verdict = std::move(verdict)](StoreReply&& reply) {
                        if (reply.status != StoreStatus::ok)
                            return verdict(announced(from_status(reply.status)));
                        settle(file, device, false,
                               [tags, last, verdict, body = std::move(reply.text)]() mutable {
                                   std::string etag = etag_of(body);
                                   bool same = tags && none_match(*tags, etag);
                                   if (same && !last)
                                       return verdict(std::nullopt);
                                   Response response =
                                       same ? text(304, "") : from_status(StoreStatus::ok, std::move(body));
                                   response.headers.emplace_back("ETag", std::move(etag));
                                   verdict(announced(std::move(response)));
                               });
                    });
            };
            if (held)
                return held_->answer(exchange->answer, holdable, client, file.name(), device, *wait,
                                     std::move(check), ended);
            check(true, Exchange::verdict_to(exchange));
        });
}

void BattleScripts::refused_use(const DataFile& file, Use use, const std::string& device,
                                Allowed then) const {
    if (device.empty())
        return then(std::nullopt);
    auto judge = [file, use, device](const std::optional<BattleRoles>& roles) -> std::optional<Response> {
        if (!roles)
            return std::nullopt;
        const bool first = roles->player_1 == device;
        const bool second = roles->player_2 == device;
        if (!first && !second)
            return text(403, "not a device of this battle\n");
        auto is = [&](int role) { return role == 0 || (role == 1 && first) || (role == 2 && second); };
        const auto suffix = static_cast<std::size_t>(file.suffix);
        bool allowed = use == Use::read || (use == Use::write && is(kWriter[suffix])) ||
                       (use == Use::take && is(kTaker[suffix])) || (use == Use::empty && first);
        if (!allowed)
            return text(403, "not this player's use of the file\n");
        return std::nullopt;
    };
    if (auto known = roles_.find(file.prefix))
        return then(judge(known));
    store_.start_roles(file.prefix,
                       [this, prefix = file.prefix, judge, then = std::move(then)](StoreReply&& reply) {
                           if (reply.status != StoreStatus::ok)
                               return then(from_status(reply.status));
                           if (reply.roles)
                               roles_.keep(prefix, *reply.roles);
                           then(judge(reply.roles));
                       });
}

void BattleScripts::settle(const DataFile& file, const std::string& device, bool match_start,
                           std::function<void()> then) const {
    // The readiness flag and the map are the first files each player touches in a match (and the emptying
    // of the play files is player 1's first script): from then on the device has had its join answer.
    if (device.empty() || !(match_start || file.suffix == 0 || file.suffix == 1))
        return then();
    store_.start_slot_settle(file.prefix[1] - '0', file.prefix, device,
                             [then = std::move(then)](StoreReply&&) { then(); });
}

void BattleScripts::script(std::string_view name, const Request& request, const std::string& device,
                           const ExchangePtr& exchange) const {
    auto given = [exchange](StoreReply&& reply) {
        exchange->give(from_status(reply.status, std::move(reply.text)));
    };
    if (name == kReadBattleFirst || name == kReadBattleConti) {
        auto slot = parse_slot_file(request.field("filename"));
        if (!slot)
            return exchange->give(refused("not a battle slot file"));
        if (name == kReadBattleFirst && !presses_.allow(request.client)) {
            Response busy = text(429, "too many battle presses from this address\n");
            busy.headers.emplace_back("Retry-After", "15");
            return exchange->give(std::move(busy));
        }
        if (name == kReadBattleFirst)
            return store_.start_slot_first(*slot, device, prefixes_.make(*slot), given);
        return store_.start_slot_conti(*slot, device, given);
    }

    auto data_file = [&](const std::string& field) -> std::optional<DataFile> {
        auto file = split_data_file(request.field(field));
        if (!file || !prefixes_.valid(file->prefix))
            return std::nullopt;
        return file;
    };
    if (name == kEmptyFour) {
        auto files = std::make_shared<std::array<DataFile, 4>>();
        for (std::size_t i = 0; i < files->size(); ++i) {
            auto file = data_file("filename" + std::to_string(i + 1));
            if (!file)
                return exchange->give(refused("not a battle file: filename" + std::to_string(i + 1)));
            (*files)[i] = std::move(*file);
        }
        // The files' uses are checked one after another, as the first refusal is the answer.
        auto check = std::make_shared<std::function<void(std::size_t)>>();
        *check = [this, files, device, exchange, weak = std::weak_ptr(check)](std::size_t at) {
            if (at == files->size()) {
                return store_.start_empty(*files, [this, files, device, exchange](StoreReply&& reply) {
                    if (reply.status != StoreStatus::ok)
                        return exchange->give(from_status(reply.status));
                    settle((*files)[0], device, true,
                           [exchange] { exchange->give(from_status(StoreStatus::ok)); });
                });
            }
            refused_use((*files)[at], Use::empty, device,
                        [at, next = weak.lock(), exchange](std::optional<Response> refusal) {
                            if (refusal)
                                return exchange->give(std::move(*refusal));
                            (*next)(at + 1);
                        });
        };
        return (*check)(0);
    }

    auto file = data_file("filename");
    if (!file)
        return exchange->give(refused("not a battle file"));
    if (name == kWriteOver) {
        return refused_use(
            *file, Use::write, device,
            [this, file = *file, device, content = request.field("content"),
             exchange](std::optional<Response> refusal) {
                if (refusal)
                    return exchange->give(std::move(*refusal));
                store_.start_write_over(file, content, [this, file, device, exchange](StoreReply&& reply) {
                    if (reply.status != StoreStatus::ok)
                        return exchange->give(from_status(reply.status));
                    settle(file, device, false, [exchange] { exchange->give(from_status(StoreStatus::ok)); });
                });
            });
    }
    if (name == kKeepThenInsert) {
        std::optional<Numbered> batch;
        const bool batch_ok = number_header(request, "x-kabloom-batch", device, batch);
        // Numbers are kept per device: a request that names none keeps none and evicts none.
        if (device.empty())
            batch.reset();
        return refused_use(*file, Use::write, device,
                           [this, file = *file, batch, batch_ok, content = request.field("content"),
                            exchange](std::optional<Response> refusal) {
                               if (refusal)
                                   return exchange->give(std::move(*refusal));
                               if (!batch_ok)
                                   return exchange->give(refused("bad batch number"));
                               store_.start_append(file, content, batch, [exchange](StoreReply&& reply) {
                                   exchange->give(from_status(reply.status));
                               });
                           });
    }
    take_file(*file, request, device, exchange);
}

void BattleScripts::take_file(const DataFile& file, const Request& request, const std::string& device,
                              const ExchangePtr& exchange) const {
    std::optional<Numbered> ack;
    const bool ack_ok = number_header(request, "x-kabloom-ack", device, ack);
    if (device.empty())
        ack.reset();
    std::optional<std::chrono::milliseconds> wait;
    const bool wait_ok = wait_of(request, wait);
    // Held only with a device and an Ack: a reply made for a client that has gone is then kept for its
    // retry, where without them the text it took would be lost.
    const bool held = wait && ack && !device.empty() && kHeldTakes[static_cast<std::size_t>(file.suffix)];
    // Ended early (a newer read, a stop), it takes nothing and names no number, so the client's
    // acknowledgement stays as it was.
    const Response ended = announced(text(200, ""));
    if (held)
        exchange->answer->set_on_stop(ended);
    const bool holdable = static_cast<bool>(request.hold);
    refused_use(
        file, Use::take, device,
        [this, file, device, ack, ack_ok, wait, wait_ok, held, ended, holdable, client = request.client,
         exchange](std::optional<Response> refusal) {
            if (refusal)
                return exchange->give(std::move(*refusal));
            if (!ack_ok)
                return exchange->give(refused("bad acknowledgement"));
            if (!wait_ok)
                return exchange->give(refused("bad wait"));
            auto check = [this, file, device, ack](bool last, HeldReads::Verdict verdict) {
                store_.start_read_then_empty(
                    file, ack,
                    [this, file, device, ack, last, verdict = std::move(verdict)](StoreReply&& reply) {
                        auto answer = [ack, last, verdict](StoreReply& reply) {
                            if (reply.status == StoreStatus::ok && reply.text.empty() && !last)
                                return verdict(std::nullopt);
                            Response response = from_status(reply.status, std::move(reply.text));
                            if (ack && response.status == 200)
                                response.headers.emplace_back("X-Kabloom-Seq", std::to_string(reply.seq));
                            verdict(announced(std::move(response)));
                        };
                        if (reply.status != StoreStatus::ok)
                            return answer(reply);
                        settle(file, device, false,
                               [answer, reply = std::move(reply)]() mutable { answer(reply); });
                    });
            };
            if (held)
                return held_->answer(exchange->answer, holdable, client, file.name(), device, *wait,
                                     std::move(check), ended);
            check(true, Exchange::verdict_to(exchange));
        });
}

}  // namespace kb::server

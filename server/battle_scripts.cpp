#include "battle_scripts.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace kb::server {

namespace {

constexpr std::string_view kWriteOver = "bomber_write_over.php";
constexpr std::string_view kKeepThenInsert = "bomber_keep_then_insert.php";
constexpr std::string_view kReadThenEmpty = "bomber_read_then_empty.php";
constexpr std::string_view kEmptyFour = "bomber_empty_4_file.php";
constexpr std::string_view kReadBattleFirst = "bomber_read_battle_first.php";
constexpr std::string_view kReadBattleConti = "bomber_read_battle_conti.php";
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

/// A strong entity tag of `text`: FNV-1a, the same on every server of one store.
std::string etag_of(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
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

BattleScripts::BattleScripts(BattleStore& store, const BattlePrefixes& prefixes, HoldLimits holds,
                             unsigned presses_per_minute)
    : store_(store), prefixes_(prefixes), hold_limits_(holds), presses_(presses_per_minute) {}

BattleScripts::~BattleScripts() {
    feed_.reset();
    held_.reset();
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
    return announced(route(request, device));
}

Response BattleScripts::route(const Request& request, const std::string& device) const {
    std::string_view name = std::string_view(request.path).substr(kFolder.size() + 1);
    for (std::string_view script_name : kScripts) {
        if (name == script_name) {
            if (request.method != "POST")
                return text(405, "method not allowed\n");
            return script(name, request, device);
        }
    }
    auto slot = parse_slot_file(name);
    auto file = slot ? std::nullopt : split_data_file(name);
    if (!slot && (!file || !prefixes_.valid(file->prefix)))
        return text(404, "not found\n");
    if (request.method != "GET" && request.method != "HEAD")
        return text(405, "method not allowed\n");
    if (file) {
        if (auto no = refused_use(*file, Use::read, device))
            return std::move(*no);
        return read_file(*file, request, device);
    }
    std::string out;
    StoreStatus status = store_.slot_read(*slot, out);
    return from_status(status, std::move(out));
}

Response BattleScripts::read_file(const DataFile& file, const Request& request,
                                  const std::string& device) const {
    std::optional<std::chrono::milliseconds> wait;
    if (!wait_of(request, wait))
        return refused("bad wait");
    const std::string* if_none_match = request.header("if-none-match");
    std::optional<std::string> tags = if_none_match ? std::optional(*if_none_match) : std::nullopt;
    auto check = [this, file, device, tags](bool last) -> std::optional<Response> {
        std::string out;
        StoreStatus status = store_.read(file, out);
        if (status != StoreStatus::ok)
            return announced(from_status(status));
        settle(file, device, false);
        std::string etag = etag_of(out);
        bool same = tags && none_match(*tags, etag);
        if (same && !last)
            return std::nullopt;
        Response response = same ? text(304, "") : from_status(status, std::move(out));
        response.headers.emplace_back("ETag", std::move(etag));
        return announced(std::move(response));
    };
    if (wait && tags && request.method == "GET" && kHeldGets[static_cast<std::size_t>(file.suffix)]) {
        // Ended early (a newer read, a stop), it says the client's text is still current.
        std::optional<Response> now =
            held_->answer(request, file.name(), device, *wait, check, announced(text(304, "")));
        return now ? std::move(*now) : Response{};
    }
    return std::move(*check(true));
}

std::optional<Response> BattleScripts::refused_use(const DataFile& file, Use use,
                                                   const std::string& device) const {
    if (device.empty())
        return std::nullopt;
    std::optional<BattleRoles> roles;
    if (StoreStatus status = store_.roles(file.prefix, roles); status != StoreStatus::ok)
        return from_status(status);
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
}

void BattleScripts::settle(const DataFile& file, const std::string& device, bool match_start) const {
    // The readiness flag and the map are the first files each player touches in a match (and the emptying
    // of the play files is player 1's first script): from then on the device has had its join answer.
    if (device.empty() || !(match_start || file.suffix == 0 || file.suffix == 1))
        return;
    store_.slot_settle(file.prefix[1] - '0', file.prefix, device);
}

Response BattleScripts::script(std::string_view name, const Request& request,
                               const std::string& device) const {
    if (name == kReadBattleFirst || name == kReadBattleConti) {
        auto slot = parse_slot_file(request.field("filename"));
        if (!slot)
            return refused("not a battle slot file");
        if (name == kReadBattleFirst && !presses_.allow(request.client)) {
            Response busy = text(429, "too many battle presses from this address\n");
            busy.headers.emplace_back("Retry-After", "15");
            return busy;
        }
        std::string reply;
        StoreStatus status = name == kReadBattleFirst
                                 ? store_.slot_first(*slot, device, prefixes_.make(*slot), reply)
                                 : store_.slot_conti(*slot, device, reply);
        return from_status(status, std::move(reply));
    }

    auto data_file = [&](const std::string& field) -> std::optional<DataFile> {
        auto file = split_data_file(request.field(field));
        if (!file || !prefixes_.valid(file->prefix))
            return std::nullopt;
        return file;
    };
    if (name == kEmptyFour) {
        std::array<DataFile, 4> files;
        for (std::size_t i = 0; i < files.size(); ++i) {
            auto file = data_file("filename" + std::to_string(i + 1));
            if (!file)
                return refused("not a battle file: filename" + std::to_string(i + 1));
            files[i] = std::move(*file);
            if (auto no = refused_use(files[i], Use::empty, device))
                return std::move(*no);
        }
        StoreStatus status = store_.empty(files);
        if (status == StoreStatus::ok)
            settle(files[0], device, true);
        return from_status(status);
    }

    auto file = data_file("filename");
    if (!file)
        return refused("not a battle file");
    if (auto no = refused_use(*file, name == kReadThenEmpty ? Use::take : Use::write, device))
        return std::move(*no);
    if (name == kWriteOver) {
        StoreStatus status = store_.write_over(*file, request.field("content"));
        if (status == StoreStatus::ok)
            settle(*file, device, false);
        return from_status(status);
    }
    if (name == kKeepThenInsert) {
        std::optional<Numbered> batch;
        if (!number_header(request, "x-kabloom-batch", device, batch))
            return refused("bad batch number");
        // Numbers are kept per device: a request that names none keeps none and evicts none.
        if (device.empty())
            batch.reset();
        return from_status(store_.append(*file, request.field("content"), batch));
    }
    return take_file(*file, request, device);
}

Response BattleScripts::take_file(const DataFile& file, const Request& request,
                                  const std::string& device) const {
    std::optional<Numbered> ack;
    if (!number_header(request, "x-kabloom-ack", device, ack))
        return refused("bad acknowledgement");
    if (device.empty())
        ack.reset();
    std::optional<std::chrono::milliseconds> wait;
    if (!wait_of(request, wait))
        return refused("bad wait");
    auto check = [this, file, device, ack](bool last) -> std::optional<Response> {
        ReadReply reply;
        StoreStatus status = store_.read_then_empty(file, ack, reply);
        if (status == StoreStatus::ok)
            settle(file, device, false);
        if (status == StoreStatus::ok && reply.text.empty() && !last)
            return std::nullopt;
        Response response = from_status(status, std::move(reply.text));
        if (ack && response.status == 200)
            response.headers.emplace_back("X-Kabloom-Seq", std::to_string(reply.seq));
        return announced(std::move(response));
    };
    // Held only with a device and an Ack: a reply made for a client that has gone is then kept for its
    // retry, where without them the text it took would be lost.
    if (wait && ack && !device.empty() && kHeldTakes[static_cast<std::size_t>(file.suffix)]) {
        // Ended early (a newer read, a stop), it takes nothing and names no number, so the client's
        // acknowledgement stays as it was.
        std::optional<Response> now =
            held_->answer(request, file.name(), device, *wait, check, announced(text(200, "")));
        return now ? std::move(*now) : Response{};
    }
    return std::move(*check(true));
}

}  // namespace kb::server

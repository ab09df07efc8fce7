#include "battle_scripts.h"

#include <array>
#include <charconv>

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

}  // namespace

BattleScripts::BattleScripts(BattleStore& store, const BattlePrefixes& prefixes)
    : store_(store), prefixes_(prefixes) {}

void BattleScripts::add_to(HttpServer& server) {
    server.add_folder_route(
        std::string(kFolder), [this](const Request& request) { return handle(request); },
        std::vector<std::string>(kScripts.begin(), kScripts.end()));
}

Response BattleScripts::handle(const Request& request) const {
    std::string_view name = std::string_view(request.path).substr(kFolder.size() + 1);
    if (name.find('/') != std::string_view::npos)
        return text(404, "not found\n");
    std::string device;
    if (const std::string* header = request.header("x-kabloom-device")) {
        if (!valid_device(*header))
            return refused("bad device id");
        device = *header;
    }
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
    std::string out;
    StoreStatus status = slot ? store_.slot_read(*slot, out) : store_.read(*file, out);
    if (file && status == StoreStatus::ok)
        settle(*file, device, false);
    return from_status(status, std::move(out));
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
        }
        StoreStatus status = store_.empty(files);
        if (status == StoreStatus::ok)
            settle(files[0], device, true);
        return from_status(status);
    }

    auto file = data_file("filename");
    if (!file)
        return refused("not a battle file");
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
        return from_status(store_.append(*file, request.field("content"), batch));
    }
    std::optional<Numbered> ack;
    if (!number_header(request, "x-kabloom-ack", device, ack))
        return refused("bad acknowledgement");
    ReadReply reply;
    StoreStatus status = store_.read_then_empty(*file, ack, reply);
    if (status == StoreStatus::ok)
        settle(*file, device, false);
    Response response = from_status(status, std::move(reply.text));
    if (ack && response.status == 200)
        response.headers.emplace_back("X-Kabloom-Seq", std::to_string(reply.seq));
    return response;
}

}  // namespace kb::server

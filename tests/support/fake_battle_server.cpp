/*
 * Answers HTTP on a loopback port from one background thread, which reads, records, answers and
 * closes each connection before it takes the next. The reply comes from the test's hook when it
 * gives one, otherwise from the scripts working on in-memory files and slots, and the dresser may
 * still alter it. The test's thread shares this state through one mutex, so a reply is built under
 * the lock and sent after its release.
 */
#include "support/fake_battle_server.h"

#include <unistd.h>

#include <string_view>

namespace kb::test {

namespace {

constexpr const char* kFolder = "/bomber_file/";

}  // namespace

std::string FakeRequest::field(const std::string& name) const {
    for (const auto& [n, v] : fields) {
        if (n == name)
            return v;
    }
    return {};
}

FakeBattleServer::FakeBattleServer() {
    thread_ = std::thread([this] { serve(); });
}

FakeBattleServer::~FakeBattleServer() {
    // Closing comes first: the thread waits in accept_for with no time limit, and the -1 from a
    // closed listener is what ends its loop and lets the join return.
    listener_.close();
    thread_.join();
}

std::string FakeBattleServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(listener_.port()) + kFolder;
}

void FakeBattleServer::answer_with(Hook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

void FakeBattleServer::dress_replies(Dresser dresser) {
    std::lock_guard lock(mutex_);
    dresser_ = std::move(dresser);
}

std::vector<FakeRequest> FakeBattleServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<FakeRequest> FakeBattleServer::requests_for(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<FakeRequest> out;
    for (const FakeRequest& r : requests_) {
        if (r.path == path)
            out.push_back(r);
    }
    return out;
}

std::string FakeBattleServer::file(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = files_.find(name);
    return it == files_.end() ? std::string() : it->second;
}

void FakeBattleServer::set_file(const std::string& name, std::string content) {
    std::lock_guard lock(mutex_);
    files_[name] = std::move(content);
}

void FakeBattleServer::serve() {
    while (true) {
        int fd = listener_.accept_for(-1);
        if (fd < 0)
            return;
        std::string pending;
        RawHttpMessage message;
        if (read_http_message(fd, pending, message)) {
            FakeRequest request;
            request.message = message;
            std::size_t space = message.start_line.find(' ');
            request.method = message.start_line.substr(0, space);
            // "GET /bomber_file/b1.txt HTTP/1.1" has its first space at 3 and its last at 23, so
            // the target is 23 - 3 - 1 = 19 characters long; cutting the folder's 13 leaves
            // "b1.txt".
            std::string target =
                message.start_line.substr(space + 1, message.start_line.rfind(' ') - space - 1);
            std::size_t folder = target.find(kFolder);
            request.path = form_decode(folder == std::string::npos
                                           ? target
                                           : target.substr(folder + std::string_view(kFolder).size()));
            request.fields = parse_form(message.body);
            FakeReply reply;
            {
                std::lock_guard lock(mutex_);
                // Recorded before the hook is asked and before the answer goes out, so a request
                // the hook fails is listed too, and a client holding its answer finds its request
                // here.
                requests_.push_back(request);
                std::optional<FakeReply> hooked = hook_ ? hook_(request) : std::nullopt;
                // A hooked reply skips the script, so files and slots stay as they were.
                reply = hooked ? *hooked : script(request);
                if (dresser_)
                    dresser_(request, reply);
            }
            std::string out = "HTTP/1.1 " + std::to_string(reply.status) +
                              " X\r\nContent-Length: " + std::to_string(reply.body.size()) +
                              "\r\nConnection: close\r\n";
            for (const auto& [n, v] : reply.headers)
                out += n + ": " + v + "\r\n";
            out += "\r\n" + reply.body;
            write_all(fd, out);
        }
        ::close(fd);
    }
}

// Runs with mutex_ held by serve, so it works on the maps directly: file() or set_file() would
// lock the mutex a second time.
FakeReply FakeBattleServer::script(const FakeRequest& r) {
    const std::string name = r.field("filename");
    if (r.method == "GET")
        return {200, files_[r.path], {}};
    if (r.path == "bomber_write_over.php") {
        files_[name] = r.field("content");
        return {200, "ok", {}};
    }
    if (r.path == "bomber_keep_then_insert.php") {
        files_[name] += r.field("content");
        return {200, "ok", {}};
    }
    if (r.path == "bomber_read_then_empty.php") {
        // A moved-from string has no promised content; the clear() makes the file read as empty
        // next time.
        std::string content = std::move(files_[name]);
        files_[name].clear();
        return {200, content, {}};
    }
    if (r.path == "bomber_empty_4_file.php") {
        for (const char* f : {"filename1", "filename2", "filename3", "filename4"})
            files_[r.field(f)].clear();
        return {200, "ok", {}};
    }
    const std::string device = r.header("X-Kabloom-Device");
    if (r.path == "bomber_read_battle_first.php") {
        Slot& slot = slots_[name];
        // A fresh entry has no prefix and a joined one is used up, so both start a new wait: joins
        // from three different devices get "wait+p1", "join+p1" and "wait+p2". The counter is
        // shared by all slots, so two slots never wait under the same prefix.
        if (slot.prefix.empty() || slot.joined) {
            slot = Slot{};
            std::string prefix = "p";
            prefix += std::to_string(++prefixes_made_);
            slot.prefix = std::move(prefix);
            slot.waiting_device = device;
            // A whole string, not a literal: GCC 12 at -O3 warns falsely (-Wrestrict) on assigning one here.
            files_[name] = std::string(1, '1');
            return {200, "wait+" + slot.prefix, {}};
        }
        // Joins without the device header compare as equal empty text, so the second of them
        // cancels too.
        if (device == slot.waiting_device) {  // a Cancel
            slots_.erase(name);
            files_[name].clear();
            return {200, "free", {}};
        }
        slot.joined = true;
        files_[name].clear();
        return {200, "join+" + slot.prefix, {}};
    }
    if (r.path == "bomber_read_battle_conti.php") {
        // Uses find so that polling creates no slot; an unknown or cancelled one reads as "wait".
        auto it = slots_.find(name);
        return {200, it != slots_.end() && it->second.joined ? "join" : "wait", {}};
    }
    return {404, "no such script", {}};
}

}  // namespace kb::test

/*
 * Drives HttpClient against temporary files, bare loopback sockets, servers inside the test
 * process and a separate server process, and checks how requests end. A test starts a request with
 * a life token and gets back a shared HttpRequest; the request becomes done, and its handler runs,
 * only while the client is being polled. So the tests poll in a bounded loop and then read the
 * outcome from the handler's copy or from the request itself. The fixtures build on one another:
 * the base holds the client, its log and an owner, and the derived ones add a plain or an HTTPS
 * server.
 */
#include "platform/services/http_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "http_server.h"
#include "platform/core/life_token.h"
#include "platform/core/log.h"
#include "platform/services/file_storage.h"
#include "support/raw_http.h"
#include "support/reply_server.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace kb {
namespace {

class HttpClientTest : public ::testing::Test {
  protected:
    /// Polls as the frame loop would, until `request` is done (or a generous limit passes).
    void wait(const std::shared_ptr<const HttpRequest>& request) {
        // 2000 turns with a 5 ms sleep give a request about 10 seconds. The second done() check
        // skips the sleep after the poll that finished it.
        for (int i = 0; i < 2000 && !request->done(); ++i) {
            http.poll();
            if (!request->done())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A fatal assertion returns from this helper only, so the calling test still goes on to
        // its own checks.
        ASSERT_TRUE(request->done());
    }

    test::TempDir dir;
    Log log;
    // Built from `log`, so it has to be declared after it; members are destroyed in reverse order,
    // which keeps the log alive for as long as the client.
    HttpClient http{log};
    // Declared last and so destroyed first: the token handed to requests has expired before the
    // client itself goes away.
    LifeAnchor owner;
};

TEST_F(HttpClientTest, ReadsALocalFileByItsFileAddress) {
    // The explicit length keeps the zero byte and what follows: 5 + 1 + 1 + 5 = 12 bytes. Built
    // from the literal alone, the string would stop after the line break at 6. The space in the
    // folder name must also survive being turned into an address and back.
    std::string path = dir.write("a folder/0_level.txt", std::string("50-30\n\0bytes", 12));
    HttpResult seen;
    int calls = 0;
    auto request = http.get(owner.token(), FileStorage::file_url(path), [&](const HttpResult& r) {
        seen = r;
        ++calls;
    });
    wait(request);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seen.ok) << seen.error;
    EXPECT_EQ(seen.bytes(), std::string("50-30\n\0bytes", 12));
    // The result kept in the request and the one passed to the handler must agree, since callers
    // may use either.
    EXPECT_EQ(request->result().text, seen.text);
}

TEST_F(HttpClientTest, AMissingLocalFileIsAFailure) {
    HttpResult seen;
    auto request = http.get(owner.token(), FileStorage::file_url(dir.file("absent.txt")),
                            [&](const HttpResult& r) { seen = r; });
    wait(request);
    EXPECT_FALSE(seen.ok);
    EXPECT_FALSE(seen.error.empty());
}

// A named pipe in place of a level file must not hang the frame loop in its open, which waits for a writer.
// Should the read wait anyway, a writer comes after a while and the test fails rather than hangs.
TEST_F(HttpClientTest, OnlyRegularLocalFilesAreReadAndNothingWaits) {
    const std::string fifo = dir.file("0_level.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    dir.write("folder/x.txt", "x");
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    // Opening the pipe for writing releases a reader stuck in its own open, and the five bytes let
    // its read finish. The thread does this only if the test has not reported itself done within
    // 20 seconds.
    std::thread rescue([&] {
        std::unique_lock lock(mutex);
        // With a predicate, wait_for returns the predicate's value, so a spurious wakeup does not
        // end the wait, and false means the time ran out.
        if (done_cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; }))
            return;
        int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd >= 0) {
            [[maybe_unused]] ssize_t n = ::write(fd, "50-30", 5);
            ::close(fd);
        }
    });
    // Two things that exist but are not regular files: the pipe, and the folder created by writing
    // x.txt into it.
    for (const std::string& path : {fifo, dir.file("folder")}) {
        SCOPED_TRACE(path);
        HttpResult seen;
        auto request =
            http.get(owner.token(), FileStorage::file_url(path), [&](const HttpResult& r) { seen = r; });
        // Exactly one poll instead of wait(), because a read that needed several turns would
        // already break the promise checked next.
        http.poll();
        ASSERT_TRUE(request->done()) << "a local read finishes at the next poll";
        EXPECT_FALSE(seen.ok);
        EXPECT_TRUE(seen.text.empty());
        EXPECT_NE(seen.error.find("not a regular file"), std::string::npos) << seen.error;
    }
    {
        // Setting the flag under the mutex closes the gap between the rescue thread's check of it
        // and its going to sleep, where a notification would be lost.
        std::lock_guard lock(mutex);
        done = true;
    }
    done_cv.notify_all();
    // The thread uses the mutex, condition and flag by reference, so it must end before these
    // locals do.
    rescue.join();
}

TEST_F(HttpClientTest, AResponseOverTheSizeLimitIsAFailure) {
    HttpSettings small;
    // The file below has 5000 bytes, five times this limit.
    small.max_response_bytes = 1000;
    HttpClient limited(log, small);
    std::string path = dir.write("big.txt", std::string(5000, 'x'));
    // No handler is given; the request object alone carries the outcome.
    auto request = limited.get(owner.token(), FileStorage::file_url(path));
    for (int i = 0; i < 2000 && !request->done(); ++i)
        limited.poll();
    ASSERT_TRUE(request->done());
    EXPECT_FALSE(request->result().ok);
    EXPECT_NE(request->result().error.find("larger"), std::string::npos) << request->result().error;
}

TEST_F(HttpClientTest, OnlyWebAndFileAddressesAreFetched) {
    // The first two are well-formed addresses with other schemes; the last two have no scheme at
    // all.
    for (const char* url : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not a url", ""}) {
        auto request = http.get(owner.token(), url);
        wait(request);
        EXPECT_FALSE(request->result().ok) << url;
    }
}

TEST_F(HttpClientTest, AHandlerWhoseOwnerIsGoneIsNotCalled) {
    std::string path = dir.write("x.txt", "x");
    int calls = 0;
    std::shared_ptr<const HttpRequest> request;
    {
        // The anchor dies at the closing brace, before the first poll, so the request outlives its
        // owner while still unfinished.
        LifeAnchor short_lived;
        request =
            http.get(short_lived.token(), FileStorage::file_url(path), [&](const HttpResult&) { ++calls; });
    }
    // The request must still become done without its handler being called; otherwise code holding
    // it would wait for good.
    wait(request);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(request->result().ok);
    EXPECT_EQ(http.in_flight(), 0u);
}

TEST_F(HttpClientTest, AHandlerMayStartTheNextRequest) {
    std::string path = dir.write("x.txt", "x");
    int calls = 0;
    // A named std::function, because a lambda cannot refer to itself. It is captured by reference
    // and so has to stay alive until the last request has completed.
    std::function<void(const HttpResult&)> again = [&](const HttpResult&) {
        // The calls count 1, 2, 3: the first two start another request and the third does not,
        // which gives three in all.
        if (++calls < 3)
            http.get(owner.token(), FileStorage::file_url(path), again);
    };
    http.get(owner.token(), FileStorage::file_url(path), again);
    // The loop watches the counter because the returned requests are dropped; letting go of that
    // pointer must not cancel the request.
    for (int i = 0; i < 2000 && calls < 3; ++i)
        http.poll();
    EXPECT_EQ(calls, 3);
}

/// Binds a loopback socket; `listen_too` makes it accept connections into its backlog and never answer.
class LoopbackSocket {
  public:
    // The address is zeroed, so the port asked for is 0 and the system picks a free one;
    // getsockname then reads back which. Without that step url() would name port 0.
    explicit LoopbackSocket(bool listen_too) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t size = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size);
        port_ = ntohs(addr.sin_port);
        // Once listening, the system completes connections into the backlog even though accept is
        // not called, so a client connects and then waits for a reply.
        if (listen_too)
            ::listen(fd_, 16);
    }
    // The port stays reserved until here, so no other process can take it and answer during the
    // test.
    ~LoopbackSocket() { ::close(fd_); }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

/// The client against a real kabloom-server serving a temporary root.
class HttpClientServerTest : public HttpClientTest {
  protected:
    // Runs once for the suite, so its tests share one server and its root and must leave the files
    // as they find them. The files are written before the server starts.
    static void SetUpTestSuite() {
        root_ = new test::TempDir;
        root_->write("A_armorix/0_level.txt", "35-20\n");
        root_->write("big.bin", std::string(200000, 'b'));
        server_ = new test::ServerProcess(root_->path());
    }
    static void TearDownTestSuite() {
        // The server goes first, since it is still serving from the folder that the next line
        // removes.
        delete server_;
        delete root_;
    }
    // `path` is given without a leading slash, as the base address already ends in one.
    static std::string url(const std::string& path) { return server_->base_url() + path; }

    static test::TempDir* root_;
    static test::ServerProcess* server_;
};

test::TempDir* HttpClientServerTest::root_ = nullptr;
test::ServerProcess* HttpClientServerTest::server_ = nullptr;

TEST_F(HttpClientServerTest, AGetSucceedsWithTheBodyAndStatus) {
    HttpResult seen;
    auto request =
        http.get(owner.token(), url("A_armorix/0_level.txt"), [&](const HttpResult& r) { seen = r; });
    EXPECT_FALSE(request->done()) << "completions wait for a poll";
    wait(request);
    EXPECT_TRUE(seen.ok) << seen.error;
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(seen.text, "35-20\n");
}

TEST_F(HttpClientServerTest, AnErrorStatusIsAFailureThatKeepsItsStatus) {
    HttpResult seen;
    auto request = http.get(owner.token(), url("A_armorix/404.txt"), [&](const HttpResult& r) { seen = r; });
    wait(request);
    EXPECT_FALSE(seen.ok);
    EXPECT_EQ(seen.status, 404);
    EXPECT_EQ(seen.error, "HTTP 404");
}

TEST_F(HttpClientServerTest, ManyRequestsInFlightAllComplete) {
    std::vector<std::shared_ptr<const HttpRequest>> requests;
    int ok = 0;
    for (int i = 0; i < 16; ++i) {
        // Even turns fetch the large file and odd ones the small file. Adding the bool counts
        // successes; the handlers run inside poll() on the test's own thread, so the plain int
        // needs no lock.
        requests.push_back(http.get(owner.token(), url(i % 2 ? "A_armorix/0_level.txt" : "big.bin"),
                                    [&](const HttpResult& r) { ok += r.ok; }));
    }
    // No poll has happened yet, so none of the 16 can have completed, however fast the server was.
    EXPECT_EQ(http.in_flight(), 16u);
    // One poll moves the whole client along, so waiting for the first request also advances the
    // others.
    for (auto& r : requests)
        wait(r);
    EXPECT_EQ(ok, 16);
    // Index 0 is even, so this is big.bin with its 200000 bytes.
    EXPECT_EQ(requests[0]->result().text.size(), 200000u);
    EXPECT_EQ(http.in_flight(), 0u);
}

TEST_F(HttpClientServerTest, AnOversizedResponseIsAFailure) {
    HttpSettings small;
    small.max_response_bytes = 1000;
    HttpClient limited(log, small);
    auto request = limited.get(owner.token(), url("big.bin"));
    for (int i = 0; i < 2000 && !request->done(); ++i) {
        limited.poll();
        // Unlike a local file, this body comes from another process, which needs time to send it
        // between polls.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(request->done());
    EXPECT_FALSE(request->result().ok);
    // Whatever part of the body is kept after the failure must also stay within the limit.
    EXPECT_LE(request->result().text.size(), 1000u);
}

TEST_F(HttpClientServerTest, AGoneOwnerGetsNoCompletionAndItsRequestIsDropped) {
    int calls = 0;
    // Held by pointer so that it can be destroyed in mid-test, while both requests are in flight.
    auto anchor = std::make_unique<LifeAnchor>();
    auto request = http.get(anchor->token(), url("big.bin"), [&](const HttpResult&) { ++calls; });
    auto kept = http.get(owner.token(), url("A_armorix/0_level.txt"), [&](const HttpResult&) { ++calls; });
    anchor.reset();
    wait(request);
    wait(kept);
    // The single call comes from `kept`: dropping one owner's request must not disturb another's.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(request->result().ok);
}

TEST_F(HttpClientServerTest, ARefusedConnectionIsAFailure) {
    std::string address;
    {
        LoopbackSocket closed(false);  // bound but not listening: connections are refused
        address = closed.url("x.txt");
        HttpResult seen;
        auto request = http.get(owner.token(), address, [&](const HttpResult& r) { seen = r; });
        wait(request);
        EXPECT_FALSE(seen.ok);
        // No response was received, so there is no HTTP status to report and it stays 0.
        EXPECT_EQ(seen.status, 0);
        EXPECT_FALSE(seen.error.empty());
    }
}

TEST_F(HttpClientServerTest, AServerThatNeverAnswersTimesOut) {
    LoopbackSocket silent(true);
    HttpSettings quick;
    quick.connect_timeout_ms = 200;
    // The connection itself succeeds through the backlog, so it is this limit on the whole request
    // that ends it.
    quick.total_timeout_ms = 300;
    HttpClient impatient(log, quick);
    HttpResult seen;
    auto request = impatient.get(owner.token(), silent.url("x.txt"), [&](const HttpResult& r) { seen = r; });
    for (int i = 0; i < 2000 && !request->done(); ++i) {
        impatient.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(request->done());
    EXPECT_FALSE(seen.ok);
    EXPECT_NE(seen.error.find("timed out"), std::string::npos) << seen.error;
}

/// A kabloom-server speaking HTTPS with a self-signed certificate for 127.0.0.1, made for the test.
class HttpClientTlsTest : public HttpClientTest {
  protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so fetch() does not meet a null
        // `server`.
        if (!test::make_loopback_certificate(dir))
            GTEST_SKIP() << "openssl cannot make a test certificate";
        // Only the "root" subfolder is served; the certificate and its key lie beside it, outside
        // what the server hands out.
        dir.write("root/kabloom-mode-and-1-6-5.txt", "kblm");
        server = std::make_unique<test::ServerProcess>(
            dir.file("root"),
            std::vector<std::string>{"--tls-cert", dir.file("cert.pem"), "--tls-key", dir.file("key.pem")});
    }

    // Makes a new client for each call, so that one call's settings and connections do not carry
    // over to the next, and returns the result by value because the client ends here.
    HttpResult fetch(HttpSettings settings, const std::string& host) {
        HttpClient client(log, settings);
        auto request = client.get(owner.token(), "https://" + host + ":" + std::to_string(server->port()) +
                                                     "/kabloom-mode-and-1-6-5.txt");
        for (int i = 0; i < 2000 && !request->done(); ++i) {
            client.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return request->result();
    }

    // Belongs to the derived class, so it is destroyed, and the server with it, before the base's
    // `dir` is removed.
    std::unique_ptr<test::ServerProcess> server;
};

TEST_F(HttpClientTlsTest, AnUntrustedCertificateIsAFailure) {
    HttpResult result = fetch({}, "127.0.0.1");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("certificate"), std::string::npos) << result.error;
}

TEST_F(HttpClientTlsTest, ATrustedCertificateIsAcceptedOnlyForItsOwnHost) {
    HttpSettings trusting;
    // The certificate is self-signed, so it serves as its own authority: naming it here is enough
    // for the chain to check out.
    trusting.ca_file = dir.file("cert.pem");
    HttpResult result = fetch(trusting, "127.0.0.1");
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.text, "kblm");
    // The certificate names 127.0.0.1 only.
    HttpResult other_name = fetch(trusting, "localhost");
    EXPECT_FALSE(other_name.ok);
}

// The form travels through the server's own form parsing: what the handler sees is what was sent.
TEST_F(HttpClientTest, PostedFieldsArriveUnchanged) {
    server::ServerOptions options;
    // Port 0 lets the system choose; the real number is read from echo.port() once start() has
    // succeeded.
    options.port = 0;
    options.root = dir.path();
    server::HttpServer echo(options);
    std::mutex mutex;
    server::Request received;
    echo.add_route("bomber_file/echo.php", [&](const server::Request& r) {
        // `received` is shared between the route handler and the test body, so both sides take
        // this mutex.
        std::lock_guard lock(mutex);
        received = r;
        return server::Response{200, r.field("content")};
    });
    ASSERT_TRUE(echo.start()) << echo.error();

    std::string content;
    // Long enough to arrive in several pieces.
    for (int i = 0; i < 500; ++i)
        content += "1+2#3-4\n+5.5#\r\nx y&z=%20%";
    // The content holds what form encoding treats specially: a raw '+' would decode to a space,
    // '&' and '=' would split the field, and "%20" would turn into a space. One piece is 25 bytes,
    // so 500 make 12500.
    FormFields fields = {{"filename", "abc_pl_1_pos.txt"}, {"content", content}, {"empty", ""}};
    HttpResult seen;
    auto request = http.post_form(owner.token(),
                                  "http://127.0.0.1:" + std::to_string(echo.port()) + "/bomber_file/echo.php",
                                  fields, [&](const HttpResult& r) { seen = r; });
    wait(request);
    ASSERT_TRUE(seen.ok) << seen.error;
    EXPECT_EQ(seen.text, content);
    std::lock_guard lock(mutex);
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.field("filename"), "abc_pl_1_pos.txt");
    EXPECT_EQ(received.field("content"), content);
    // Looks for the key itself, since a field with an empty value must still be sent and not left
    // out.
    EXPECT_TRUE(received.fields.count("empty"));
}

/// Answers one connection on a loopback port with a fixed reply and keeps the request it read.
class OneShotResponder {
  public:
    explicit OneShotResponder(std::string reply) : reply_(std::move(reply)) {
        // Started in the constructor's body, when the members serve() uses are already built.
        thread_ = std::thread([this] { serve(); });
    }
    // The join has to finish before the members are destroyed, because serve() works on them from
    // its thread.
    ~OneShotResponder() {
        listener_.close();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(listener_.port()) + "/" + path;
    }
    // Returns a copy taken under the lock; it is empty when no whole request has been read.
    std::string request() {
        std::lock_guard lock(mutex_);
        return request_;
    }

  private:
    void serve() {
        int client = listener_.accept_for(10000);
        if (client < 0)
            return;
        std::string pending;
        test::RawHttpMessage message;
        // The request is stored before the reply goes out, so a test that has seen its request
        // complete can already find it in request().
        if (test::read_http_message(client, pending, message)) {
            std::lock_guard lock(mutex_);
            request_ = message.wire();
        }
        test::write_all(client, reply_);
        ::close(client);
    }

    std::string reply_;
    test::LoopbackListener listener_;
    std::mutex mutex_;
    std::string request_;
    std::thread thread_;
};

TEST_F(HttpClientTest, SendsRequestHeadersAndReadsResponseHeaders) {
    // The X-Kabloom-Seq value has two spaces before it and one after, so reading it as "17" shows
    // that the padding is trimmed.
    const std::string reply =
        "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nX-Kabloom-Seq:  17 \r\nConnection: close\r\n\r\nbody";
    for (bool post : {false, true}) {
        // A responder answers one connection only, so the GET and the POST each get their own.
        OneShotResponder responder(reply);
        HttpHeaders headers = {{"X-Kabloom-Device", "0123abcd"}, {"X-Kabloom-Ack", "16"}};
        HttpResult seen;
        auto request = post ? http.post_form(
                                  owner.token(), responder.url("bomber_file/x.php"), {{"filename", "b1.txt"}},
                                  [&](const HttpResult& r) { seen = r; }, headers)
                            : http.get(
                                  owner.token(), responder.url("bomber_file/b1.txt"),
                                  [&](const HttpResult& r) { seen = r; }, headers);
        wait(request);
        ASSERT_TRUE(seen.ok) << seen.error;
        EXPECT_EQ(seen.text, "body");
        EXPECT_EQ(seen.header("X-Kabloom-Seq"), "17");
        EXPECT_EQ(seen.header("x-kabloom-seq"), "17") << "names match whatever their letter case";
        // A header the reply does not have reads as empty text.
        EXPECT_EQ(seen.header("X-Kabloom-Batch"), "");
        std::string sent = responder.request();
        // The line breaks on both sides make this match a complete header line, not a part of some
        // longer one.
        EXPECT_NE(sent.find("\r\nX-Kabloom-Device: 0123abcd\r\n"), std::string::npos) << sent;
        EXPECT_NE(sent.find("\r\nX-Kabloom-Ack: 16\r\n"), std::string::npos) << sent;
        // An Expect header would ask for an interim reply before the body is sent, which a server
        // like this responder, with its one fixed reply, does not give.
        EXPECT_EQ(sent.find("Expect:"), std::string::npos) << sent;
    }
}

TEST_F(HttpClientTest, AHeaderThatWouldAddLinesIsLeftOut) {
    OneShotResponder responder("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // The first value would put a second header line on the wire, and the next two names contain a
    // space and a colon, which a header name cannot hold. Only the last pair is well formed.
    HttpHeaders headers = {{"X-Kabloom-Device", "abc\r\nX-Injected: 1"},
                           {"Bad Name", "1"},
                           {"X-Bad:Name", "1"},
                           {"X-Kabloom-Ack", "3"}};
    auto request = http.get(owner.token(), responder.url("b1.txt"), {}, headers);
    wait(request);
    // Bad headers are dropped one by one; the request itself still goes out and succeeds.
    EXPECT_TRUE(request->result().ok) << request->result().error;
    std::string sent = responder.request();
    EXPECT_EQ(sent.find("X-Injected"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("Bad"), std::string::npos) << sent;
    // The header is left out whole, not cut short at its line break and sent as "abc".
    EXPECT_EQ(sent.find("X-Kabloom-Device"), std::string::npos) << sent;
    EXPECT_NE(sent.find("\r\nX-Kabloom-Ack: 3\r\n"), std::string::npos) << sent;
}

/// Polls `client` until `request` is done (or a generous limit passes) and returns its result.
HttpResult finish(HttpClient& client, const std::shared_ptr<const HttpRequest>& request) {
    // 4000 turns of 2 ms allow about 8 seconds.
    for (int i = 0; i < 4000 && !request->done(); ++i) {
        client.poll();
        if (!request->done())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A fatal assertion cannot be used in a function that returns a value, so a request that ran
    // out of time is recorded as a failure and its result is returned all the same.
    EXPECT_TRUE(request->done());
    return request->result();
}

TEST_F(HttpClientTest, EveryErrorStatusIsAFailureThatKeepsItsStatus) {
    test::ReplyServer replies;
    for (int code :
         {400, 401, 403, 404, 405, 409, 410, 413, 418, 429, 451, 499, 500, 501, 502, 503, 504, 599}) {
        SCOPED_TRACE(code);
        HttpResult seen = finish(
            http, http.get(owner.token(), replies.base_url() + "status.php?code=" + std::to_string(code)));
        EXPECT_FALSE(seen.ok) << "an error page is not the file asked for";
        EXPECT_EQ(seen.status, code);
        EXPECT_EQ(seen.error, "HTTP " + std::to_string(code));
    }
    // 203 and 299 show that success covers the 2xx range and not just 200.
    for (int code : {200, 203, 299}) {
        SCOPED_TRACE(code);
        HttpResult seen = finish(
            http, http.get(owner.token(), replies.base_url() + "status.php?code=" + std::to_string(code)));
        EXPECT_TRUE(seen.ok) << seen.error;
        EXPECT_EQ(seen.text, "error text " + std::to_string(code));
    }
}

TEST_F(HttpClientTest, ARedirectToAnotherWebAddressIsFollowed) {
    // Two servers on two ports, so following the redirect means opening a connection to a
    // different address.
    test::ReplyServer first, second;
    second.root().write("A_armorix/0_level.txt", "35-20\n");
    for (int code : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(code);
        HttpResult seen = finish(
            http,
            http.get(owner.token(), first.redirect_to(second.base_url() + "A_armorix/0_level.txt", code)));
        EXPECT_TRUE(seen.ok) << seen.error;
        // The status is that of the final reply, not the redirect's own code.
        EXPECT_EQ(seen.status, 200);
        EXPECT_EQ(seen.text, "35-20\n");
    }
}

TEST_F(HttpClientTest, ARedirectToALocalFileIsRefused) {
    const std::string secret = dir.write("private/prefs.txt", "50-30#local secret");
    test::ReplyServer replies;
    for (int code : {301, 302, 307, 308}) {
        SCOPED_TRACE(code);
        // Three spellings of one file: the address as file_url builds it, the bare path behind the
        // scheme, and the scheme in capitals, which a comparison that minds letter case would let
        // through.
        for (const std::string& to :
             {FileStorage::file_url(secret), "file://" + secret, std::string("FILE:") + secret}) {
            SCOPED_TRACE(to);
            HttpResult seen = finish(http, http.get(owner.token(), replies.redirect_to(to, code)));
            EXPECT_FALSE(seen.ok);
            EXPECT_EQ(seen.text.find("local secret"), std::string::npos) << seen.text;
        }
    }
    // The same file asked for directly is read: only a server's redirect may not reach it.
    EXPECT_TRUE(finish(http, http.get(owner.token(), FileStorage::file_url(secret))).ok);
}

TEST_F(HttpClientTest, ARedirectLoopEndsInAFailureAfterABoundedNumberOfHops) {
    test::ReplyServer replies;
    HttpResult seen = finish(http, http.get(owner.token(), replies.base_url() + "loop.php"));
    EXPECT_FALSE(seen.ok);
    EXPECT_NE(seen.error.find("redirect"), std::string::npos) << seen.error;
    // The first request is one hit and each redirect followed adds another, so a limit of N allows
    // N + 1.
    EXPECT_LE(replies.loop_hits(), HttpClient::kMaxRedirects + 1);
    // The lower bound rules out a client that passes simply by refusing the first redirect.
    EXPECT_GE(replies.loop_hits(), 2) << "the loop was followed for a while";
}

/// Redirects between a plain and an HTTPS server, whose certificate the client trusts.
TEST_F(HttpClientTest, RedirectsBetweenPlainAndSecureAddressesAreFollowedBothWays) {
    test::TempDir certificate;
    if (!test::make_loopback_certificate(certificate))
        GTEST_SKIP() << "openssl cannot make a test certificate";
    test::ReplyServer plain;
    test::ReplyServer secure(&certificate);
    plain.root().write("kabloom-mode-and-1-6-5.txt", "plain");
    secure.root().write("kabloom-mode-and-1-6-5.txt", "secure");
    HttpSettings trusting;
    trusting.ca_file = certificate.file("cert.pem");
    HttpClient client(log, trusting);
    // `text` differs between the two servers' copies of the file, so it tells which server gave
    // the final answer.
    struct Case {
        const char* what;
        std::string url;
        std::string text;
    };
    const Case cases[] = {
        {"http to https", plain.redirect_to(secure.base_url() + "kabloom-mode-and-1-6-5.txt"), "secure"},
        {"https to http", secure.redirect_to(plain.base_url() + "kabloom-mode-and-1-6-5.txt"), "plain"},
        {"https to https", secure.redirect_to(secure.base_url() + "kabloom-mode-and-1-6-5.txt"), "secure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpResult seen = finish(client, client.get(owner.token(), c.url));
        EXPECT_TRUE(seen.ok) << seen.error;
        EXPECT_EQ(seen.text, c.text);
    }
    // A redirect to HTTPS keeps the certificate checks: a client that does not trust it fails.
    HttpResult untrusted = finish(http, http.get(owner.token(), cases[0].url));
    // The fixture's own client has no ca_file set. Its first hop is plain HTTP and works, so the
    // failure comes from the HTTPS server it is sent on to.
    EXPECT_FALSE(untrusted.ok);
    EXPECT_NE(untrusted.error.find("certificate"), std::string::npos) << untrusted.error;
}

}  // namespace
}  // namespace kb

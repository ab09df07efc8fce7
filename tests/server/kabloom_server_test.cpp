/*
 * Runs the server as a separate process against a temporary directory and judges it from outside,
 * by its HTTP replies, its printed lines and its exit status. The fixture lays out the files
 * before a test body runs; the body then starts a server on a folder of that directory and sends
 * requests to the port it reports. Ordinary requests go through get and post, while those whose
 * framing or connection handling matters are spelled out as raw bytes. Printed lines are read
 * after the process has been stopped, since the last of them appear at shutdown.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/raw_http.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace kb {
namespace {

using test::raw_request;
using test::RawReply;

RawReply get(std::uint16_t port, const std::string& target, const std::string& method = "GET") {
    return test::raw_get(port, target, method);
}

RawReply post(std::uint16_t port, const std::string& target, const std::string& body) {
    return test::raw_post(port, target, body);
}

/// A root with the bundled files beside a secret that must never be served, and links pointing out.
class KabloomServerTest : public ::testing::Test {
  protected:
    KabloomServerTest() {
        dir.write("root/A_armorix/0_level.txt", "35-20\n");
        // The explicit length keeps all seven bytes, five letters, a NUL and 0xff; without it the
        // string would end at the NUL.
        dir.write("root/A_armorix/3.txt", std::string("bytes\0\xff", 7));
        dir.write("root/kabloom-mode-and-1-6-5.txt", "kblm");
        dir.write("secret.txt", "TOP-SECRET");
        dir.write("outside/secret.txt", "TOP-SECRET");
        std::filesystem::create_symlink(dir.file("secret.txt"), dir.file("root/link_out.txt"));
        std::filesystem::create_symlink(dir.file("outside"), dir.file("root/link_dir"));
        // The one link whose target stays inside the root. It must be served, so a server that
        // refused links outright would fail too.
        std::filesystem::create_symlink(dir.file("root/A_armorix/0_level.txt"), dir.file("root/link_in.txt"));
    }

    // Declared in the fixture, so it outlives the servers, which are locals of the test bodies.
    test::TempDir dir;
};

TEST_F(KabloomServerTest, ServesTheFilesUnderItsRootExactly) {
    test::ServerProcess server(dir.file("root"));
    RawReply formula = get(server.port(), "/A_armorix/0_level.txt");
    EXPECT_EQ(formula.status, 200);
    EXPECT_EQ(formula.body, "35-20\n");
    EXPECT_NE(formula.all.find("Content-Type: text/plain"), std::string::npos);
    EXPECT_EQ(get(server.port(), "/A_armorix/3.txt").body, std::string("bytes\0\xff", 7));
    // The query takes no part in finding the file.
    EXPECT_EQ(get(server.port(), "/kabloom-mode-and-1-6-5.txt?cache=1").body, "kblm");
    EXPECT_EQ(get(server.port(), "/link_in.txt").body, "35-20\n");
    RawReply head = get(server.port(), "/A_armorix/0_level.txt", "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");

    EXPECT_EQ(get(server.port(), "/A_armorix/99.txt").status, 404);
    // A directory gets the same 404 as a missing file, not a listing.
    EXPECT_EQ(get(server.port(), "/A_armorix").status, 404);
    // The file exists, so 405 is about the method alone.
    EXPECT_EQ(get(server.port(), "/A_armorix/0_level.txt", "DELETE").status, 405);
}

// Every spelling that would reach the secret beside the root, or follow a link out of it, is refused.
TEST_F(KabloomServerTest, RefusesEveryPathThatWouldLeaveItsRoot) {
    test::ServerProcess server(dir.file("root"));
    // Plain, percent-encoded, backslash, NUL and link spellings. In "%252e" the "%25" decodes to
    // "%", so one pass gives "%2e" and only a second would give a dot; "%c0%ae" is an overlong
    // UTF-8 dot. "/link_dir/../secret.txt" shortened as text names a missing file in the root, but
    // the file system follows the link first and arrives at the real secret.
    const char* attempts[] = {
        "/../secret.txt",
        "/A_armorix/../../secret.txt",
        "/./../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E/secret.txt",
        "/.%2e/secret.txt",
        "/..%2fsecret.txt",
        "/%2e%2e%2fsecret.txt",
        "/A_armorix/%2e%2e%2f%2e%2e%2fsecret.txt",
        "/..\\secret.txt",
        "/..%5csecret.txt",
        "/%5c..%5csecret.txt",
        "/%252e%252e/secret.txt",
        "/%c0%ae%c0%ae/secret.txt",
        "/..%00/secret.txt",
        "/secret.txt%00.txt",
        "/link_out.txt",
        "/link_dir/secret.txt",
        "/link_dir/../secret.txt",
        "//../secret.txt",
        "/A_armorix/..",
        "..",
        "/..",
    };
    for (const char* target : attempts) {
        RawReply reply = get(server.port(), target);
        EXPECT_TRUE(reply.status == 400 || reply.status == 404) << target << " gave " << reply.status;
        // Searches the whole reply, headers included, so an error that quoted the secret would
        // fail as well.
        EXPECT_EQ(reply.all.find("TOP-SECRET"), std::string::npos) << target;
    }
    // The absolute path of the secret, asked for as if it were under the root.
    RawReply absolute = get(server.port(), dir.file("secret.txt"));
    EXPECT_EQ(absolute.status, 404);
    EXPECT_EQ(get(server.port(), "/A_armorix/0_level.txt").status, 200) << "still serving";
}

TEST_F(KabloomServerTest, AnswersAndCountsTheModeNotifications) {
    test::ServerProcess server(dir.file("root"));
    const std::string classic = "/kabloom-and-classic_mode_1_6_5.php";
    const std::string endless = "/kabloom-and-endless_mode_1_6_5.php";
    for (int i = 0; i < 3; ++i) {
        RawReply reply = get(server.port(), classic);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "ok");
    }
    EXPECT_EQ(post(server.port(), endless, "").body, "ok");
    // Stopping comes before reading the lines because the summary is the last one expected.
    int status = server.stop();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto lines = server.lines();
    // Fatal on a mismatch, as the checks below index up to lines[5].
    ASSERT_EQ(lines.size(), 6u);  // the listening line, four requests, the summary
    EXPECT_EQ(lines[1], "127.0.0.1 GET " + classic + " 200 2");
    EXPECT_EQ(lines[4], "127.0.0.1 POST " + endless + " 200 2");
    EXPECT_NE(lines[5].find("kabloom-and-classic_mode_1_6_5.php=3 kabloom-and-endless_mode_1_6_5.php=1"),
              std::string::npos)
        << lines[5];
}

TEST_F(KabloomServerTest, RefusesOversizedBodiesAndKeepsServing) {
    test::ServerProcess server(dir.file("root"), {"--max-body", "1000"});
    EXPECT_EQ(post(server.port(), "/kabloom-and-classic_mode_1_6_5.php", std::string(5000, 'x')).status, 413);
    // Without a declared length (chunked), the body is cut off while it arrives.
    std::string chunk(2000, 'y');
    // The chunk size is hexadecimal: 7d0 is 2000, the length of chunk, and the two must change
    // together. It is twice the limit of 1000.
    RawReply chunked =
        raw_request(server.port(),
                    "POST /kabloom-and-classic_mode_1_6_5.php HTTP/1.1\r\nHost: x\r\nConnection: "
                    "close\r\nTransfer-Encoding: chunked\r\n\r\n7d0\r\n" +
                        chunk + "\r\n0\r\n\r\n");
    EXPECT_EQ(chunked.status, 413);
    EXPECT_EQ(post(server.port(), "/kabloom-and-classic_mode_1_6_5.php", "a=1").body, "ok");
}

// Requests the library would read one way and a proxy in front another are refused, not guessed at.
TEST_F(KabloomServerTest, RefusesAmbiguouslyFramedRequests) {
    test::ServerProcess server(dir.file("root"));
    // This prefix ends after a full header line, so cases add headers to it; the next one stops
    // inside the target, so cases can extend the target itself.
    const std::string notify = "POST /kabloom-and-classic_mode_1_6_5.php HTTP/1.1\r\nHost: x\r\n";
    const std::string level = "GET /A_armorix/0_level.txt";
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    // The s suffix on literals holding "\0" keeps the bytes after the NUL; as plain C strings they
    // would be cut there. In the first case the body "a=1" fits the length 3, while a reader
    // trusting 10 would wait for seven more bytes.
    const Case cases[] = {
        {"two lengths", notify + "Content-Length: 3\r\nContent-Length: 10\r\nConnection: close\r\n\r\na=1",
         400},
        {"two Hosts", level + " HTTP/1.1\r\nHost: x\r\nHost: y\r\nConnection: close\r\n\r\n", 400},
        {"NUL in the target", level + "\0.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"s, 400},
        {"encoded NUL", level + "%00.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 400},
        {"NUL in a value",
         level + " HTTP/1.1\r\nHost: x\r\nX-Kabloom-Device: ab\0cd\r\nConnection: close\r\n\r\n"s, 400},
        {"Expect without a length", notify + "Expect: 100-continue\r\nConnection: close\r\n\r\n", 411},
        // What must stay accepted beside them.
        {"one length twice",
         notify + "Content-Length: 3\r\nContent-Length: 3\r\nConnection: close\r\n\r\na=1", 200},
        {"spaces, an empty value, a query",
         level +
             "?a=1&b=%41 HTTP/1.1\r\nHost: x\r\nUser-Agent:   spaced  \r\nX-Empty:\r\nCookie: a=b; c=d\r\n"
             "Connection: close\r\n\r\n",
         200},
        {"Expect with a length",
         notify + "Expect: 100-continue\r\nContent-Length: 3\r\nConnection: close\r\n\r\na=1", 200},
    };
    for (const Case& c : cases) {
        RawReply reply = raw_request(server.port(), c.request);
        // The final answer, after any "100 Continue".
        std::size_t last = reply.all.rfind("HTTP/1.1 ");
        // "HTTP/1.1 " is nine characters, so the three status digits start at last + 9. A reply
        // without a status line counts as 0, which matches no case.
        int status = last == std::string::npos ? 0 : std::stoi(reply.all.substr(last + 9, 3));
        EXPECT_EQ(status, c.status) << c.what << ": " << reply.all;
        if (c.status != 200) {
            // A refused request must not first be invited to send its body.
            EXPECT_EQ(reply.all.find("100 Continue"), std::string::npos) << c.what;
        }
    }
}

// A keep-alive request followed by the client's end of the stream: the connection closes once answered.
TEST_F(KabloomServerTest, ClosesAConnectionWhoseClientHasFinished) {
    test::ServerProcess server(dir.file("root"), {"--header-deadline", "600"});
    int fd = test::connect_loopback(server.port());
    ASSERT_GE(fd, 0);
    // No "Connection: close" here: HTTP/1.1 keeps the connection open by default, so only the
    // client's half-close can prompt the ending.
    const std::string request = "GET /A_armorix/0_level.txt HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(test::write_all(fd, request));
    ::shutdown(fd, SHUT_WR);
    // Bounded: a server that keeps the connection open fails here instead of hanging the test.
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string got;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        got.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    // recv gives 0 when the peer closes in order and -1 on a timeout or error, so this tells a
    // closed connection from one left open.
    EXPECT_EQ(n, 0) << "the server closed the connection";
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(got.rfind("HTTP/1.1 200", 0), 0u) << got;
    EXPECT_NE(got.find("35-20\n"), std::string::npos);
}

TEST_F(KabloomServerTest, StopsCleanlyOnSigintAndSigterm) {
    // A fresh server for each signal, since each one ends its process.
    for (int signal : {SIGINT, SIGTERM}) {
        test::ServerProcess server(dir.file("root"));
        EXPECT_EQ(get(server.port(), "/A_armorix/0_level.txt").status, 200);
        int status = server.stop_with(signal);
        // A process killed by the signal's default action would not count as exited, so this holds
        // only if the server handles the signal and returns by itself.
        ASSERT_TRUE(WIFEXITED(status)) << signal;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(server.lines().back().find(signal == SIGINT ? "SIGINT" : "SIGTERM"), std::string::npos);
    }
}

TEST_F(KabloomServerTest, AMissingRootIsAStartupError) {
    // The fixture never creates "nowhere"; the failed start surfaces as an exception from the
    // constructor.
    EXPECT_THROW(test::ServerProcess server(dir.file("nowhere")), std::runtime_error);
}

}  // namespace
}  // namespace kb

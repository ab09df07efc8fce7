// kabloom-server under abuse: requests it cannot frame are refused at once, slow senders are cut at their
// deadline, one address cannot take every connection, and other clients are answered throughout.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/server_process.h"
#include "support/temp_dir.h"

namespace kb {
namespace {

/// One raw TCP connection to the server from a chosen loopback source address.
class Connection {
  public:
    explicit Connection(std::uint16_t port, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &source.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Connection() { ::close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool connected() const { return connected_; }
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    /// Reads until the server closes or `wait_ms` passes with nothing new.
    std::string read(int wait_ms = 5000) {
        std::string got;
        char buffer[4096];
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, wait_ms) > 0) {
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    /// True once the server has closed its side (checked without waiting).
    bool closed_by_server() {
        char c;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0)
            closed_ = true;
        return closed_;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

int status_of(const std::string& reply) {
    return reply.rfind("HTTP/1.", 0) == 0 && reply.size() > 12 ? std::stoi(reply.substr(9, 3)) : 0;
}

/// Status of one whole request on a fresh connection from `from` (0: no answer).
int request_status(std::uint16_t port, const char* from = "127.0.0.1") {
    Connection c(port, from);
    if (!c.connected() || !c.send("GET /level.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"))
        return 0;
    return status_of(c.read());
}

class ConnectionGuardTest : public ::testing::Test {
  protected:
    ConnectionGuardTest() { dir.write("root/level.txt", "35-20\n"); }
    test::TempDir dir;
};

TEST_F(ConnectionGuardTest, RequestsThatCannotBeFramedAreRefusedAtOnce) {
    test::ServerProcess server(dir.file("root"));
    struct Case {
        const char* what;
        const char* request;
        int status;
    };
    const Case cases[] = {
        {"HTTP/1.1 without Host", "GET /level.txt HTTP/1.1\r\n\r\n", 400},
        {"HTTP/1.0 without Host is fine", "GET /level.txt HTTP/1.0\r\n\r\n", 200},
        {"Content-Length with chunked",
         "POST /level.txt HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n",
         400},
        {"an encoding other than chunked",
         "POST /level.txt HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n", 400},
        {"control bytes for a method", "\x01\x02\x03 /level.txt HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"words after the version", "GET /level.txt HTTP/1.1 junk\r\nHost: x\r\n\r\n", 400},
        {"an unknown protocol", "GET /level.txt FOO/1.1\r\nHost: x\r\n\r\n", 400},
        {"a header line without a colon", "GET /level.txt HTTP/1.1\r\nHost: x\r\nno colon here\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        Connection conn(server.port());
        ASSERT_TRUE(conn.connected());
        ASSERT_TRUE(conn.send(c.request));
        // The body promised by some of these never comes: the answer must not wait for it.
        EXPECT_EQ(status_of(conn.read()), c.status) << c.what;
    }
    EXPECT_EQ(request_status(server.port()), 200);
}

TEST_F(ConnectionGuardTest, ASlowSenderIsCutAtItsDeadlineWhileOthersAreAnswered) {
    test::ServerProcess server(dir.file("root"), {"--header-deadline", "0.5", "--body-deadline", "0.5"});
    struct Case {
        const char* what;
        std::string opening;  ///< sent at once, then one more byte every 50 ms
    };
    const Case cases[] = {
        {"headers", "GET /level.txt HTTP/1.1\r\nHost: x\r\nX-Slow: "},
        {"body", "POST /level.txt HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n"},
    };
    for (const Case& c : cases) {
        Connection slow(server.port());
        ASSERT_TRUE(slow.send(c.opening)) << c.what;
        int others_answered = 0;
        int rounds = 0;
        // Bounded: 200 rounds of 50 ms are far beyond the half-second deadline.
        for (; rounds < 200 && !slow.closed_by_server(); ++rounds) {
            slow.send("a");
            others_answered += request_status(server.port()) == 200;
            ::usleep(50 * 1000);
        }
        EXPECT_TRUE(slow.closed_by_server()) << c.what << ": still open after " << rounds << " bytes";
        EXPECT_EQ(others_answered, rounds) << c.what;
    }
}

TEST_F(ConnectionGuardTest, OneAddressHoldsAtMostItsShareOfConnections) {
    test::ServerProcess server(dir.file("root"), {"--per-client-connections", "4"});
    std::vector<std::unique_ptr<Connection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<Connection>(server.port()));
        ASSERT_TRUE(held.back()->send("GET /level.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
        EXPECT_EQ(status_of(held.back()->read(200)), 200) << "connection " << i << " is kept alive";
    }
    EXPECT_EQ(request_status(server.port()), 0) << "a fifth connection from the same address";
    EXPECT_EQ(request_status(server.port(), "127.0.0.2"), 200) << "another address is still served";
    held.pop_back();
    // The server notices the closed connection on its own thread; bounded retries wait for it.
    int status = 0;
    for (int tries = 0; tries < 100 && status != 200; ++tries) {
        status = request_status(server.port());
        if (status != 200)
            ::usleep(20 * 1000);
    }
    EXPECT_EQ(status, 200) << "a freed place is usable again";
}

}  // namespace
}  // namespace kb

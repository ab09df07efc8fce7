#include "platform/services/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/life_token.h"
#include "platform/core/log.h"
#include "platform/services/file_storage.h"
#include "support/temp_dir.h"

namespace kb {
namespace {

class HttpClientTest : public ::testing::Test {
  protected:
    /// Polls as the frame loop would, until `request` is done (or a generous limit passes).
    void wait(const std::shared_ptr<const HttpRequest>& request) {
        for (int i = 0; i < 2000 && !request->done(); ++i) {
            http.poll();
            if (!request->done())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(request->done());
    }

    test::TempDir dir;
    Log log;
    HttpClient http{log};
    LifeAnchor owner;
};

TEST_F(HttpClientTest, ReadsALocalFileByItsFileAddress) {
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

TEST_F(HttpClientTest, AResponseOverTheSizeLimitIsAFailure) {
    HttpSettings small;
    small.max_response_bytes = 1000;
    HttpClient limited(log, small);
    std::string path = dir.write("big.txt", std::string(5000, 'x'));
    auto request = limited.get(owner.token(), FileStorage::file_url(path));
    for (int i = 0; i < 2000 && !request->done(); ++i)
        limited.poll();
    ASSERT_TRUE(request->done());
    EXPECT_FALSE(request->result().ok);
    EXPECT_NE(request->result().error.find("larger"), std::string::npos) << request->result().error;
}

TEST_F(HttpClientTest, OnlyWebAndFileAddressesAreFetched) {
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
        LifeAnchor short_lived;
        request =
            http.get(short_lived.token(), FileStorage::file_url(path), [&](const HttpResult&) { ++calls; });
    }
    wait(request);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(request->result().ok);
    EXPECT_EQ(http.in_flight(), 0u);
}

TEST_F(HttpClientTest, AHandlerMayStartTheNextRequest) {
    std::string path = dir.write("x.txt", "x");
    int calls = 0;
    std::function<void(const HttpResult&)> again = [&](const HttpResult&) {
        if (++calls < 3)
            http.get(owner.token(), FileStorage::file_url(path), again);
    };
    http.get(owner.token(), FileStorage::file_url(path), again);
    for (int i = 0; i < 2000 && calls < 3; ++i)
        http.poll();
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace kb

// The Redis password: read from a file kept from other users, and sent with AUTH on every connection.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "redis_address.h"
#include "redis_store.h"
#include "support/redis_process.h"
#include "support/temp_dir.h"

namespace kb::server {
namespace {

// Each row gets a file of its own, named after the row, so no row reads bytes or a mode left by
// another. The mode is set with chmod after the write because chmod is not narrowed by the
// process's umask, as the mode of a newly created file would be.
TEST(RedisPasswordFileTest, TakesTheFirstLineOfAPrivateFileOnly) {
    test::TempDir dir;
    struct Case {
        const char* name;
        const char* bytes;
        mode_t mode;
        const char* password;  ///< null: refused
    };
    // Group read (0640) is accepted and read for others (0644) is refused, though both files hold
    // the same password. The last two rows have a private mode, so only their content can be what
    // refuses them: an empty first line does not make the reader go on to the second.
    const Case cases[] = {
        {"private", "s3cret\nignored\n", 0600, "s3cret"}, {"group", "s3cret\r\n", 0640, "s3cret"},
        {"everyone", "s3cret\n", 0644, nullptr},          {"empty", "", 0600, nullptr},
        {"blank line", "\ns3cret\n", 0600, nullptr},
    };
    for (const Case& c : cases) {
        std::string path = dir.write(c.name, c.bytes);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        std::string error;
        auto password = load_redis_password(path, error);
        if (c.password) {
            // A refusal is turned into a text that carries the error, so a failed comparison
            // prints why the file was refused.
            EXPECT_EQ(password.value_or("<refused: " + error + ">"), c.password) << c.name;
        } else {
            EXPECT_FALSE(password) << c.name;
            EXPECT_EQ(error.find("s3cret"), std::string::npos) << "the error never shows the password";
        }
    }
    std::string error;
    EXPECT_FALSE(load_redis_password(dir.file("missing"), error));
}

TEST(RedisPasswordTest, TheStoreAuthenticatesAndAWrongPasswordIsUnavailable) {
    if (!test::RedisProcess::available())
        GTEST_SKIP() << test::RedisProcess::missing_reason();
    test::RedisProcess redis;
    {
        std::unique_ptr<redisContext, decltype(&redisFree)> direct(
            redisConnectUnix(redis.socket_path().c_str()), &redisFree);
        ASSERT_TRUE(direct && !direct->err);
        // The password is set while the server is running, over a plain connection of the test's
        // own. An error reply would have another type and stop the test here; otherwise the stores
        // below would face a server that asks for no password.
        auto* reply = static_cast<redisReply*>(redisCommand(direct.get(), "CONFIG SET requirepass s3cret"));
        ASSERT_TRUE(reply && reply->type == REDIS_REPLY_STATUS);
        freeReplyObject(reply);
    }
    RedisAddress address = *RedisAddress::parse(redis.address());
    {
        // This store and the next live in blocks of their own, so each is gone before the password
        // in address changes.
        RedisStore without(address);
        EXPECT_EQ(without.write_over(DataFile{"b1auth", 0}, "map"), StoreStatus::unavailable);
    }
    address.password = "wrong";
    {
        RedisStore wrong(address);
        EXPECT_FALSE(wrong.reachable());
    }
    address.password = "s3cret";
    RedisStore store(address);
    // Success with the same file and text as the first attempt shows that the refusals above came
    // from the password and not from the server or the command.
    ASSERT_EQ(store.write_over(DataFile{"b1auth", 0}, "map"), StoreStatus::ok);
    std::string text;
    ASSERT_EQ(store.read(DataFile{"b1auth", 0}, text), StoreStatus::ok);
    EXPECT_EQ(text, "map");
}

}  // namespace
}  // namespace kb::server

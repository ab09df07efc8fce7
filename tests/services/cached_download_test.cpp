// A download with a cached fallback: the server's copy is kept and used; without it the cached copy is;
// a server that never answers gives way to the cache after the wait bound.
#include "platform/services/cached_download.h"

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/services/file_storage.h"
#include "session/loopback.h"
#include "support/reply_server.h"
#include "support/test_world.h"

namespace kb {
namespace {

/// Runs one download when its object starts.
class Fetcher : public Behaviour {
  public:
    std::string_view class_name() const override { return "Fetcher"; }
    // The fields below are filled in after add<Fetcher>() has returned, so this has to run later,
    // when the world is stepped; run() dereferences http at once.
    void start() override { start_sequence(run()); }

    HttpClient* http = nullptr;
    // Null stands for a device without file storage; http, in contrast, must be set.
    const FileStorage* files = nullptr;
    CachedDownloadRequest request;
    // Shared between the running sequence and the test, so the result can still be read from an
    // Outcome after the download is over.
    std::shared_ptr<CachedDownload> found = std::make_shared<CachedDownload>();
    bool finished = false;

  private:
    Sequence run() {
        // The result comes back through found, not as a value. The flag after it is set only once
        // the download has ended, by whichever way, so found is final when finished is true.
        co_await download_with_cache(engine(), *http, files, token(), request, found);
        finished = true;
    }
};

/// Steps until the fetcher has finished, at most 30 s of frames (so a download that never ends fails the
/// test instead of hanging it).
void step_until_finished(test::TestWorld& world, const Fetcher& f) {
    // 60 * 30 is 1800 steps of 1/60 s. The bound is in frames, so it has to stay well above the
    // longest max_wait used here, 8 s or 480 frames.
    for (int i = 0; i < 60 * 30 && !f.finished; ++i)
        world.step();
    EXPECT_TRUE(f.finished) << "the download did not finish";
}

struct Outcome {
    std::shared_ptr<CachedDownload> found;
    std::string cache_after;  // what the cache file holds afterwards ("<none>" when absent)
};

/// Downloads `url` with the cache file "copy.txt" of the private folder (holding `cached` first, if any).
Outcome download(test::TestWorld& world, const std::string& url, std::optional<std::string> cached,
                 float max_wait = 8.0f, bool with_files = true) {
    // The path is the same for each call in one world, so a second download there finds the copy
    // that the first one left unless cached overwrites it.
    const std::string cache = world.private_dir() + "/copy.txt";
    if (cached) {
        EXPECT_TRUE(world.files().write_all(cache, *cached));
    }
    Fetcher& f = world.engine.create_object("fetcher").add<Fetcher>();
    f.http = &world.http();
    // Only the fetcher goes without storage; the helper itself still uses the world's files to
    // look at the cache afterwards.
    f.files = with_files ? &world.files() : nullptr;
    f.request = {url, cache, max_wait};
    step_until_finished(world, f);
    return Outcome{f.found, world.files().read_all(cache).value_or("<none>")};
}

using From = CachedDownload::From;

TEST(CachedDownload, TheServersCopyIsUsedTrimmedAndKeptAsItCame) {
    test::TestWorld world;
    world.write_server_file("A_armorix/7.txt", "  35-20#brick+1-1  \n");
    const std::string url = world.engine.services()->settings.level_server + "A_armorix/7.txt";
    // The order matters, as both rounds share one world. The round with no copy must come first,
    // because the server's text is in the cache file after it; the second round then puts "old"
    // over that.
    for (std::optional<std::string> cached :
         {std::optional<std::string>(), std::optional<std::string>("old")}) {
        SCOPED_TRACE(cached ? "over an older copy" : "with no copy yet");
        Outcome r = download(world, url, cached);
        EXPECT_EQ(r.found->from, From::server);
        EXPECT_EQ(r.found->text, "35-20#brick+1-1");
        EXPECT_EQ(r.cache_after, "  35-20#brick+1-1  \n") << "the raw bytes replace the copy";
        EXPECT_FALSE(r.found->timed_out);
        EXPECT_FALSE(r.found->not_cached);
    }
}

TEST(CachedDownload, AFailingServerFallsBackToTheCachedCopyOrToNothing) {
    struct Case {
        const char* what;
        std::string url;
        std::optional<std::string> cached;
        From from;
        std::string text;
    };
    test::TestWorld world;
    // This address belongs to the outer world, which lives through the whole loop, while each case
    // downloads in a world of its own.
    const std::string missing = world.engine.services()->settings.level_server + "A_armorix/none.txt";
    // Cached text is trimmed on its way out just as the server's is: " 9 " is handed on as "9",
    // while the file keeps its spaces. With no copy the outcome is nothing and an empty text, not
    // an error.
    const Case cases[] = {
        {"refused, with a copy", session::test::refused_base_url() + "x.txt", std::string("40-25\n"),
         From::cache, "40-25"},
        {"refused, no copy", session::test::refused_base_url() + "x.txt", std::nullopt, From::nothing, ""},
        {"missing file, with a copy", missing, std::string(" 9 "), From::cache, "9"},
        {"missing file, no copy", missing, std::nullopt, From::nothing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case keeps a copy written for one case from serving as the fallback
        // of the next.
        test::TestWorld w;
        Outcome r = download(w, c.url, c.cached);
        EXPECT_EQ(r.found->from, c.from);
        EXPECT_EQ(r.found->text, c.text);
        // These failures are known before the wait bound, so falling back to the cache does not by
        // itself mean a time-out.
        EXPECT_FALSE(r.found->timed_out);
        EXPECT_EQ(r.cache_after, c.cached ? *c.cached : std::string("<none>")) << "a failure keeps the copy";
    }
}

TEST(CachedDownload, AnErrorPageNeverReplacesTheCachedCopy) {
    test::ReplyServer replies;
    for (int code : {400, 403, 404, 429, 500, 503}) {
        SCOPED_TRACE(code);
        // The copy is written anew in a fresh world for each code, so a copy damaged under one
        // code cannot affect the check of the next.
        test::TestWorld world;
        Outcome r = download(world, replies.base_url() + "status.php?code=" + std::to_string(code),
                             std::string("1.5 0.25\n"));
        EXPECT_EQ(r.found->from, From::cache);
        EXPECT_EQ(r.found->text, "1.5 0.25");
        EXPECT_EQ(r.cache_after, "1.5 0.25\n");
    }
}

TEST(CachedDownload, AServerThatNeverAnswersGivesWayAfterTheWaitBound) {
    // Declared before the world so that it is destroyed after it, and the address stays taken for
    // as long as the download may use it.
    session::test::SilentListener silent;
    test::TestWorld world;
    // The fetcher is set up by hand because download() runs to the end, and this test has to look
    // while the download is still waiting.
    Fetcher& f = world.engine.create_object("fetcher").add<Fetcher>();
    f.http = &world.http();
    f.files = &world.files();
    ASSERT_TRUE(world.files().write_all(world.private_dir() + "/copy.txt", "60-45"));
    f.request = {silent.base_url() + "x.txt", world.private_dir() + "/copy.txt", 2.0f};
    const std::shared_ptr<CachedDownload>& found = f.found;
    // Frames of a fixed 1/60 s: the bound counts them, not the wall clock.
    world.run(1.9f);
    // 1.9 s is about 114 frames, a few short of the 120 that make up the 2 s bound.
    EXPECT_FALSE(f.finished) << "still waiting";
    step_until_finished(world, f);
    EXPECT_EQ(found->from, From::cache);
    EXPECT_EQ(found->text, "60-45");
    // Together with the cached text, this flag is what tells a silent server from one that refused
    // or sent an error.
    EXPECT_TRUE(found->timed_out);
}

TEST(CachedDownload, WithoutFileStorageTheServersTextStillComes) {
    test::TestWorld world;
    world.write_server_file("A_armorix/3.txt", "3");
    // The default wait is spelled out only because the argument after it, which takes the storage
    // away, has to be given.
    Outcome r = download(world, world.engine.services()->settings.level_server + "A_armorix/3.txt",
                         std::nullopt, 8.0f, false);
    EXPECT_EQ(r.found->from, From::server);
    EXPECT_EQ(r.found->text, "3");
    EXPECT_EQ(r.cache_after, "<none>");
}

TEST(CachedDownload, ACopyThatCannotBeWrittenIsReported) {
    test::TestWorld world;
    world.write_server_file("A_armorix/4.txt", "4");
    Fetcher& f = world.engine.create_object("fetcher").add<Fetcher>();
    f.http = &world.http();
    f.files = &world.files();
    // The cache path leads into folders that were never made, so the write fails while the
    // download succeeds. download() always uses copy.txt in the private folder, so the request is
    // filled in here by hand.
    f.request = {world.engine.services()->settings.level_server + "A_armorix/4.txt",
                 world.private_dir() + "/no/such/folder/4.txt", 8.0f};
    step_until_finished(world, f);
    const std::shared_ptr<CachedDownload>& found = f.found;
    // A failed write costs only the copy: the text is still the server's, and not_cached carries
    // the news.
    EXPECT_EQ(found->from, From::server);
    EXPECT_EQ(found->text, "4");
    EXPECT_TRUE(found->not_cached);
}

}  // namespace
}  // namespace kb

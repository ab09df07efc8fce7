#include "platform/services/preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace kb {
namespace {

class PreferencesTest : public ::testing::Test {
  protected:
    std::string path() const { return dir.file("prefs.sqlite3"); }
    std::unique_ptr<Preferences> open() { return std::make_unique<Preferences>(path(), log); }

    test::TempDir dir;
    Log log;
};

enum class Kind { none, integer, real, text };

struct TypingCase {
    const char* name;
    Kind written;
    int int_value;
    float real_value;
    const char* text_value;
    // What each typed read gives with the plain defaults.
    int as_int;
    float as_real;
    const char* as_text;
    const char* type;
};

// A read of another type than the one last written gives that read's default.
const TypingCase kTypingCases[] = {
    {"never written", Kind::none, 0, 0, "", 0, 0.0f, "", ""},
    {"integer", Kind::integer, 7, 0, "", 7, 0.0f, "", "int"},
    {"negative integer", Kind::integer, -3, 0, "", -3, 0.0f, "", "int"},
    {"zero integer", Kind::integer, 0, 0, "", 0, 0.0f, "", "int"},
    {"real", Kind::real, 0, 2.5f, "", 0, 2.5f, "", "real"},
    {"real without an exact decimal", Kind::real, 0, 0.1f, "", 0, 0.1f, "", "real"},
    {"whole real", Kind::real, 0, 3.0f, "", 0, 3.0f, "", "real"},
    {"text", Kind::text, 0, 0, "eggs", 0, 0.0f, "eggs", "text"},
    {"text no read as integer", Kind::text, 0, 0, "no", 0, 0.0f, "no", "text"},
    {"numeric text stays text", Kind::text, 0, 0, "123", 0, 0.0f, "123", "text"},
    {"real-looking text stays text", Kind::text, 0, 0, "1.5", 0, 0.0f, "1.5", "text"},
    {"empty text", Kind::text, 0, 0, "", 0, 0.0f, "", "text"},
    {"text with separators and a line break", Kind::text, 0, 0, "a+b#c-d\ne", 0, 0.0f, "a+b#c-d\ne", "text"},
    {"non-ASCII text", Kind::text, 0, 0, "tr\xc3\xa1i tim", 0, 0.0f, "tr\xc3\xa1i tim", "text"},
};

/// "k" followed by `i % 500`. Built by appending: GCC 12 at -O3 reports a false -Wrestrict overlap for
/// `"k" + std::to_string(...)` inlined into the kill loop below.
std::string counter_key(int i) {
    std::string key = "k";
    key += std::to_string(i % 500);
    return key;
}

void write_case(Preferences& prefs, const std::string& key, const TypingCase& c) {
    switch (c.written) {
        case Kind::none:
            break;
        case Kind::integer:
            prefs.set_int(key, c.int_value);
            break;
        case Kind::real:
            prefs.set_real(key, c.real_value);
            break;
        case Kind::text:
            prefs.set_text(key, c.text_value);
            break;
    }
}

void check_case(Preferences& prefs, const std::string& key, const TypingCase& c) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(prefs.get_int(key), c.as_int);
    EXPECT_EQ(prefs.get_real(key), c.as_real);
    EXPECT_EQ(prefs.get_text(key), c.as_text);
    EXPECT_EQ(prefs.type_of(key), c.type);
    EXPECT_EQ(prefs.has_key(key), c.written != Kind::none);
    // A named default is given exactly when the plain default would be.
    bool int_typed = c.written == Kind::integer;
    bool real_typed = c.written == Kind::real;
    bool text_typed = c.written == Kind::text;
    EXPECT_EQ(prefs.get_int(key, 42), int_typed ? c.as_int : 42);
    EXPECT_EQ(prefs.get_real(key, 4.25f), real_typed ? c.as_real : 4.25f);
    EXPECT_EQ(prefs.get_text(key, "fallback"), text_typed ? std::string(c.as_text) : "fallback");
}

TEST_F(PreferencesTest, TypedReadsFollowTheLastWrittenTypeBeforeAndAfterReopening) {
    {
        auto prefs = open();
        for (std::size_t i = 0; i < std::size(kTypingCases); ++i) {
            write_case(*prefs, "key" + std::to_string(i), kTypingCases[i]);
        }
        for (std::size_t i = 0; i < std::size(kTypingCases); ++i) {
            check_case(*prefs, "key" + std::to_string(i), kTypingCases[i]);
        }
    }
    auto reopened = open();
    for (std::size_t i = 0; i < std::size(kTypingCases); ++i) {
        check_case(*reopened, "key" + std::to_string(i), kTypingCases[i]);
    }
    EXPECT_TRUE(log.all().empty());
}

TEST_F(PreferencesTest, AWriteOfAnotherTypeReplacesTheValueAndItsType) {
    auto prefs = open();
    // The round managers store the text "no" over the integer walk-through flag.
    prefs->set_int("di_xuyen", 1);
    prefs->set_text("di_xuyen", "no");
    EXPECT_EQ(prefs->get_int("di_xuyen"), 0);
    EXPECT_EQ(prefs->get_text("di_xuyen"), "no");
    prefs->set_int("di_xuyen", 1);
    EXPECT_EQ(prefs->get_int("di_xuyen"), 1);
    EXPECT_EQ(prefs->get_text("di_xuyen", "none"), "none");
    prefs->set_real("di_xuyen", 1.0f);
    EXPECT_EQ(prefs->type_of("di_xuyen"), "real");
    EXPECT_EQ(prefs->get_int("di_xuyen"), 0);
}

TEST_F(PreferencesTest, AnEmptyViewIsStoredAsEmptyTextAndAnEmptyKeyIsAKey) {
    auto prefs = open();
    prefs->set_text("image", std::string_view{});
    EXPECT_EQ(prefs->type_of("image"), "text");
    EXPECT_TRUE(prefs->has_key("image"));
    EXPECT_EQ(prefs->get_text("image", "eggs"), "");
    prefs->set_int(std::string_view{}, 5);
    EXPECT_EQ(prefs->get_int(""), 5);
    EXPECT_TRUE(log.all().empty());
}

TEST_F(PreferencesTest, DeletedKeysReadAsDefaults) {
    auto prefs = open();
    prefs->set_int("level", 7);
    prefs->set_int("other", 1);
    prefs->delete_key("level");
    prefs->delete_key("never there");
    EXPECT_FALSE(prefs->has_key("level"));
    EXPECT_EQ(prefs->get_int("level"), 0);
    EXPECT_EQ(prefs->get_int("other"), 1);
}

// Values written into the file by something else: numbers beyond what the reads return are defaults, not
// wrapped (a level of 2^31 read as INT_MIN).
TEST_F(PreferencesTest, StoredNumbersThatDoNotFitReadAsTheDefault) {
    open()->set_int("seed", 1);  // makes the file and its table
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO prefs (key, value) VALUES ('level', 2147483648), "
                               "('low', -2147483649), ('top', 2147483647), ('bottom', -2147483648), "
                               "('huge', 1e300), ('big', 3.0e38)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    auto prefs = open();
    EXPECT_EQ(prefs->get_int("level", 1), 1);
    EXPECT_EQ(prefs->get_int("low", 1), 1);
    EXPECT_EQ(prefs->get_int("top"), 2147483647);
    EXPECT_EQ(prefs->get_int("bottom"), -2147483647 - 1);
    EXPECT_EQ(prefs->get_real("huge", 0.5f), 0.5f);
    EXPECT_EQ(prefs->get_real("big"), 3.0e38f);
}

TEST_F(PreferencesTest, ACorruptFileIsLoggedAndReplacedByAWorkingStore) {
    {
        std::ofstream junk(path(), std::ios::binary);
        junk << std::string(8192, '\x5a') << "not a database";
    }
    {
        auto prefs = open();
        ASSERT_FALSE(log.all().empty());
        EXPECT_NE(log.all().front().find("fresh store"), std::string::npos) << log.all().front();
        EXPECT_EQ(prefs->get_int("level"), 0);
        prefs->set_int("level", 3);
        EXPECT_EQ(prefs->get_int("level"), 3);
    }
    EXPECT_TRUE(std::filesystem::exists(path() + ".broken"));
    log.clear();
    auto reopened = open();
    EXPECT_EQ(reopened->get_int("level"), 3);
    EXPECT_TRUE(log.all().empty());
}

TEST_F(PreferencesTest, AnUnusableFolderFallsBackToAStoreInMemory) {
    // A regular file where the folder should be: nothing can be created under it, even by root.
    dir.write("blocked", "x");
    Preferences prefs(dir.file("blocked/prefs.sqlite3"), log);
    ASSERT_FALSE(log.all().empty());
    EXPECT_NE(log.all().back().find("in memory"), std::string::npos) << log.all().back();
    prefs.set_text("image", "balls");
    EXPECT_EQ(prefs.get_text("image"), "balls");
}

// A child process stores values in a loop and reports each one after its set has returned; it is killed
// with SIGKILL at a random moment. Every reported value must read back and the store must open cleanly.
TEST_F(PreferencesTest, EveryReturnedSetSurvivesAKillAtAnyMoment) {
    std::mt19937 random(12345);
    for (int round = 0; round < 3; ++round) {
        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe_fds[0]);
            Log child_log;
            Preferences prefs(path(), child_log);
            for (int i = round * 1000000;; ++i) {
                prefs.set_int("counter", i);
                prefs.set_text(counter_key(i), std::to_string(i));
                if (::write(pipe_fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i))
                    ::_exit(1);
            }
        }
        ::close(pipe_fds[1]);
        // Let it get going (its first sets create the file), then kill it at a random moment.
        int first = 0;
        ASSERT_EQ(::read(pipe_fds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 50000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        int last = first;
        int value = 0;
        while (::read(pipe_fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
            last = value;
        ::close(pipe_fds[0]);

        auto prefs = open();
        EXPECT_TRUE(log.all().empty()) << log.all().front();
        // The child may have finished one more set than it reported, never fewer.
        int counter = prefs->get_int("counter");
        EXPECT_GE(counter, last);
        EXPECT_LE(counter, last + 1);
        for (int i = std::max(round * 1000000, last - 498); i <= last; ++i) {
            EXPECT_EQ(prefs->get_text(counter_key(i)), std::to_string(i)) << "round " << round;
        }
    }
}

/// The log's lines joined, one a line.
std::string joined(const Log& log) {
    std::string out;
    for (const std::string& line : log.all())
        out += line + "\n";
    return out;
}

// Pages damaged where the opening read does not look (the key index): the check at open finds them, and the
// file is moved aside with a line rather than read as defaults and failing every later write.
TEST_F(PreferencesTest, ADamagedPageIsFoundAtOpenAndTheFileMovedAside) {
    {
        auto prefs = open();
        for (int i = 0; i < 400; ++i)
            prefs->set_text(counter_key(i) + std::string(20, 'k'), std::string(40, 'v'));
        prefs->set_int("level", 22);
    }
    int index_page = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index'", -1, &stmt,
                                     nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        index_page = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    ASSERT_GT(index_page, 1);
    {
        std::fstream file(path(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(index_page - 1) * 4096);
        file << std::string(4096, '\x5a');
    }
    auto prefs = open();
    const std::string said = joined(log);
    EXPECT_NE(said.find("damaged"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::exists(path() + ".broken"));
    prefs->set_int("level", 3);
    EXPECT_EQ(prefs->get_int("level"), 3);
    prefs.reset();
    log.clear();
    EXPECT_EQ(open()->get_int("level"), 3) << "the fresh store takes writes";
    EXPECT_TRUE(log.all().empty()) << joined(log);
}

/// What a child on a small disk saw, as "name=value" lines and the log's lines after "log:".
std::string seen(const char* name, const std::string& value) {
    return std::string(name) + "=" + value + "\n";
}

/// What the child reported (a failure when it reported nothing: it crashed or exited early).
std::string report_of(const test::SmallDiskRun& run) {
    EXPECT_TRUE(run.said) << "the child on the small disk did not finish";
    return run.said.value_or("");
}

/// Checks that the child reported each of `lines`, showing all it said when one is missing.
void expect_lines(const std::string& said, std::initializer_list<std::string> lines) {
    for (const std::string& line : lines)
        EXPECT_NE(said.find(line), std::string::npos) << line << said;
}

TEST_F(PreferencesTest, ATinyDataFolderKeepsEveryWrite) {
    const std::string folder = dir.file("data");
    test::SmallDiskRun run = test::on_small_disk(folder, 64 * 1024, [&](test::SmallDisk&) {
        Log child_log;
        {
            Preferences prefs(folder + "/prefs.sqlite3", child_log);
            for (int round = 0; round < 50; ++round) {
                for (int k = 0; k < 10; ++k)
                    prefs.set_int("key" + std::to_string(k), round * 10 + k);
            }
        }
        Preferences again(folder + "/prefs.sqlite3", child_log);
        std::string out;
        for (int k = 0; k < 10; ++k)
            out += seen(("key" + std::to_string(k)).c_str(),
                        std::to_string(again.get_int("key" + std::to_string(k))));
        return out + "log:\n" + joined(child_log);
    });
    if (!run.mounted)
        GTEST_SKIP() << "no private tmpfs can be mounted here";
    const std::string said = report_of(run);
    for (int k = 0; k < 10; ++k)
        expect_lines(said, {seen(("key" + std::to_string(k)).c_str(), std::to_string(490 + k))});
    expect_lines(said, {"rollback journal"});
}

// A store that cannot be written when the game starts (a full disk, a read-only folder) is still read; this
// run's changes are kept in memory and written once the disk takes them again.
TEST_F(PreferencesTest, AStoreThatCannotBeWrittenAtStartIsReadAndCatchesUpLater) {
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "disk full" : "read-only folder");
        const std::string folder = dir.file(full ? "full" : "read_only");
        test::SmallDiskRun run = test::on_small_disk(folder, 256 * 1024, [&](test::SmallDisk& disk) {
            const std::string file = folder + "/prefs.sqlite3";
            std::string out;
            {
                Log first_log;
                Preferences prefs(file, first_log);
                prefs.set_int("level", 22);
                prefs.set_text("name", "ann");
            }
            std::string filler;
            if (full)
                filler = disk.fill("filler");
            else if (!disk.set_read_only(true))
                return std::string("cannot remount");
            Log child_log;
            {
                Preferences prefs(file, child_log);
                out += seen("level at start", std::to_string(prefs.get_int("level")));
                prefs.set_int("level", 23);
                prefs.delete_key("name");
                out += seen("level after set", std::to_string(prefs.get_int("level")));
                out += seen("name after delete", prefs.get_text("name", "none"));
                out += seen("keys", std::to_string(prefs.keys().size()));
                if (full)
                    std::filesystem::remove(filler);
                else if (!disk.set_read_only(false))
                    return std::string("cannot remount");
                prefs.set_int("stars", 3);
            }
            Log last_log;
            Preferences reopened(file, last_log);
            out += seen("level reopened", std::to_string(reopened.get_int("level")));
            out += seen("stars reopened", std::to_string(reopened.get_int("stars")));
            out += seen("name reopened", reopened.get_text("name", "none"));
            return out + "log:\n" + joined(child_log);
        });
        if (!run.mounted)
            GTEST_SKIP() << "no private tmpfs can be mounted here";
        const std::string said = report_of(run);
        expect_lines(said,
                     {seen("level at start", "22"), seen("level after set", "23"),
                      seen("name after delete", "none"), seen("keys", "1"), seen("level reopened", "23"),
                      seen("stars reopened", "3"), seen("name reopened", "none"),
                      "keeping this run's changes in memory", "the changes kept in memory are written"});
        if (full)
            expect_lines(said, {"disk full"});
    }
}

// A disk that fills while the store is open, with its write-ahead log in use: the changes wait in memory,
// saying so, and are written once space returns.
TEST_F(PreferencesTest, ADiskThatFillsDuringTheRunKeepsTheChangesUntilSpaceReturns) {
    const std::string folder = dir.file("filling");
    test::SmallDiskRun run = test::on_small_disk(folder, 16 << 20, [&](test::SmallDisk& disk) {
        const std::string file = folder + "/prefs.sqlite3";
        std::string out;
        Log child_log;
        {
            Preferences prefs(file, child_log);
            prefs.set_int("level", 1);
            const std::string filler = disk.fill("filler");
            for (int level = 2; level <= 40; ++level)
                prefs.set_text("note" + std::to_string(level), std::string(3000, 'n'));
            prefs.set_int("level", 40);
            out += seen("level while full", std::to_string(prefs.get_int("level")));
            std::filesystem::remove(filler);
            prefs.set_int("stars", 2);
        }
        Log last_log;
        Preferences reopened(file, last_log);
        out += seen("level reopened", std::to_string(reopened.get_int("level")));
        out += seen("note reopened", std::to_string(reopened.get_text("note39").size()));
        return out + "log:\n" + joined(child_log);
    });
    if (!run.mounted)
        GTEST_SKIP() << "no private tmpfs can be mounted here";
    expect_lines(report_of(run),
                 {seen("level while full", "40"), seen("level reopened", "40"), seen("note reopened", "3000"),
                  "disk full", "the changes kept in memory are written"});
}

}  // namespace
}  // namespace kb

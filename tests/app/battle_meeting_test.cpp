// Two copies of the real program meet in the battle lobby through a real kabloom-server and both open their
// match scenes: the first waits in a battle as player 1, the second joins it as player 2.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "app/kabloom_process.h"
#include "support/raw_http.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace {

using kb::test::KabloomOutcome;
using Json = nlohmann::json;

/// The last `state CLASS` line of the class in the outcome (every state line holds the class's fields).
Json last_with(const KabloomOutcome& o, const char* field) {
    // Stays a null Json when no line carries the field. Calling value() on a null Json throws in
    // nlohmann's library, so a missing state dump fails the test instead of quietly yielding the
    // default.
    Json found;
    for (const Json& line : o.lines) {
        if (line.is_object() && line.contains(field))
            found = line;
    }
    return found;
}

// Works on its own copy and strips only newlines and spaces at the end. A body made up of nothing
// else becomes empty, which is how the test recognises a free battle slot.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

TEST(BattleMeetingTest, TwoDevicesMeetInTheLobbyAndOpenTheirMatches) {
    kb::test::TempDir root, first_dir, second_dir;
    kb::test::ServerProcess server(root.path(), {"--quiet"});
    // Both processes get these same arguments, so they use the same server and can see each
    // other's battle slot.
    const std::vector<std::string> args = {"--realtime", "--battle-server",
                                           server.base_url() + "bomber_file/"};

    const std::string to_lobby = "click Kabloom\nrun 0.5\ntap go_2_player\nwait-scene multi_list_battle 5\n";
    // The doubled backslash keeps a literal \n inside the quoted label; a real newline would end
    // the script command. This script prints a screen twice, once while waiting and once in the
    // match, hence the two screens expected below.
    const std::string first_script = to_lobby +
                                     "wait-text \"Battle 3\\n0 online\" 5\n"
                                     "tap go_3\n"
                                     "wait-text \"Battle 3\\nWaiting Player\" 5\n"
                                     "screen\n"
                                     "wait-scene play_multi 30\n"
                                     "run 0.5\n"
                                     "screen\nstate DontDestroy_manager\nstate GamePlay_multi\n";
    // The wait on gen_status comes before the state dump, so the fields checked below are read
    // only after the stones are generated.
    const std::string second_script = to_lobby +
                                      "wait-text \"Battle 3\\n1 online\" 5\n"
                                      "tap go_3\n"
                                      "wait-scene play_multi_2 10\n"
                                      "wait-state player_2_gen_stone gen_status true 10\n"
                                      "run 0.5\n"
                                      "screen\nstate DontDestroy_manager\nstate GamePlay_multi\n";

    // The same seed on both: the devices still tell themselves apart.
    auto first = std::async(std::launch::async,
                            [&] { return kb::test::run_kabloom(first_dir, first_script, 7, args); });
    // The second device opens its lobby once the first one waits in battle 3.
    bool waiting = false;
    // Allows at least 400 x 50 ms = 20 s, plus the time of the requests, and stops at the first
    // non-empty slot file.
    for (int i = 0; i < 400 && !waiting; ++i) {
        waiting = !trimmed(kb::test::raw_get(server.port(), "/bomber_file/b3.txt").body).empty();
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Leaving here is still orderly: the future from std::async blocks in its destructor until the
    // first process ends, and it is destroyed before the directories and the server its lambda
    // uses.
    ASSERT_TRUE(waiting) << "the first device never waited in battle 3";
    KabloomOutcome second = kb::test::run_kabloom(second_dir, second_script, 7, args);
    KabloomOutcome one = first.get();

    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(second.status, 0) << second.err;
    std::vector<Json> one_screens = one.screens();
    std::vector<Json> two_screens = second.screens();
    // The counts are asserted first because the lines below index into these vectors.
    ASSERT_EQ(one_screens.size(), 2u);
    ASSERT_EQ(two_screens.size(), 1u);
    EXPECT_EQ(one_screens[0]["screen"], "multi_list_battle") << "waiting in the lobby";
    EXPECT_EQ(one_screens[1]["screen"], "play_multi");
    EXPECT_EQ(two_screens[0]["screen"], "play_multi_2");

    Json one_session = last_with(one, "filename_multi");
    Json two_session = last_with(second, "filename_multi");
    std::string prefix = one_session.value("filename_multi", "");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: "b3x" gives 0, "xb3" gives npos.
    EXPECT_EQ(prefix.rfind("b3", 0), 0u) << prefix;
    EXPECT_EQ(two_session.value("filename_multi", ""), prefix) << "both hold the same battle prefix";
    // The default is the opposite of the expected value, here and in the checks below, so an
    // absent field fails too.
    EXPECT_FALSE(one_session.value("multi_first_run", true));
    EXPECT_FALSE(two_session.value("multi_first_run", true)) << "cleared when the first map arrived";
    EXPECT_FALSE(last_with(one, "is_player_2").value("is_player_2", true));
    EXPECT_TRUE(last_with(second, "is_player_2").value("is_player_2", false));
    EXPECT_TRUE(trimmed(kb::test::raw_get(server.port(), "/bomber_file/b3.txt").body).empty())
        << "the slot is free once the battle started";
    EXPECT_TRUE(kb::test::wiring_faults(one).empty());
    EXPECT_TRUE(kb::test::wiring_faults(second).empty());
}

}  // namespace

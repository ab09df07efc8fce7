// The difficulty formula and the remote switch file come from a server the game does not control: any
// bytes in them must leave the session sound (a formula read or left unset, full mode granted only for
// the token at the very start).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/life_token.h"
#include "session/main_menu_manager.h"
#include "session_test_support.h"
#include "support/text_fuzzer.h"

namespace kb::session {
namespace {

using test::session;
using test::step_until;

TEST(FormulaFuzz, AnyFormulaTextEndsTheDownloadWithTheRawTextCached) {
    kb::test::TextFuzzer fuzz(99);
    const std::vector<std::string> samples = {"50-30\n", "35-20", "-5-3", "+4-x", "7"};
    for (int i = 0; i < 200; ++i) {
        std::string text;
        if (i % 3 == 0)
            text = fuzz.random_text("", 40);
        else
            text = fuzz.mutate(fuzz.pick(samples), "0123456789-+ \n\r\t", kb::test::edge_words());
        SCOPED_TRACE("input " + std::to_string(i));
        kb::test::TestWorld world;
        test::prepare(world);
        world.write_server_file("A_armorix/0_level.txt", text);
        world.engine.load_scene_now("Home");
        ASSERT_TRUE(step_until(world, [] { return session().finish_all; }));
        EXPECT_EQ(world.files().read_all(world.private_dir() + "/0_level.txt"), text);
        // Leniently read, but only ever as whole numbers from the first two pieces.
        if (text.find('-') == std::string::npos) {
            EXPECT_EQ(session().a, 0);
            EXPECT_EQ(session().b, 0);
        }
    }
}

TEST(RemoteSwitchFuzz, FullModeOnlyForTheTokenAtTheStartOfTheFile) {
    kb::test::TextFuzzer fuzz(100);
    kb::test::TestWorld world;
    test::prepare(world);
    world.engine.load_scene_now("Home");
    world.step();
    const std::string token = world.bundle().services().settings.switch_token;
    ASSERT_EQ(token.size(), 4u);
    for (int i = 0; i < 300; ++i) {
        std::string text =
            i % 2 ? fuzz.random_text("", 12) : fuzz.mutate(token + "\n", "kblmKBLM \n\r", {token});
        SCOPED_TRACE("input " + std::to_string(i));
        world.write_server_file("kabloom-mode-and-1-6-5.txt", text);
        world.prefs().set_int("full_mode_1.6.5", 0);
        session().full_mode = 0;

        LifeAnchor requester;
        bool granted = false, finished = false;
        auto run = [&]() -> Sequence {
            Sequence fetch = MainMenu_manager::fetch_remote_switch(world.engine, requester.token(),
                                                                   [&] { granted = true; });
            co_await std::move(fetch);
            finished = true;
        };
        world.engine.sequences().start(requester.token(), run());
        ASSERT_TRUE(step_until(world, [&] { return finished; }));
        const bool want = text.compare(0, token.size(), token) == 0;
        EXPECT_EQ(granted, want);
        EXPECT_EQ(session().full_mode, want ? 1 : 0);
        EXPECT_EQ(world.prefs().get_int("full_mode_1.6.5"), want ? 1 : 0);
    }
    // With no token set nothing ever grants, whatever the file holds.
    for (int i = 0; i < 200; ++i) {
        std::string text = fuzz.random_text("kblm", 6);
        EXPECT_FALSE(MainMenu_manager::switch_grants_full_mode(text, "")) << text;
    }
}

}  // namespace
}  // namespace kb::session

/*
 * Checks which controls the main menu shows, where its buttons lead and how a file on a server can
 * switch on full mode. Home is loaded before the menu in these tests, and the session object
 * carries the first-visit flag, the full mode and the chosen play mode from one scene to the next.
 * The tests without a server move engine time forward by set amounts. Those with network traffic
 * use step_until(), which also lets wall time pass so that transfers can finish.
 */
#include "session/main_menu_manager.h"

#include <gtest/gtest.h>

#include <optional>

#include "loopback.h"
#include "session_test_support.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace kb::session {
namespace {

using test::session;
using test::step_until;
using test::tap;
using test::text_of;

// A missing object counts as not shown, and so does one whose parent is hidden.
bool is_shown(Engine& engine, const char* name) {
    GameObject* o = engine.find_any(name);
    return o && o->active_in_hierarchy();
}

class MainMenu : public ::testing::Test {
  protected:
    // Call this before open_menu(): it registers the program's scenes, without which there is no
    // menu to load.
    void open_home() {
        test::prepare_program(world);
        world.engine.load_scene_now("Home");
        world.step();
    }
    // The frame run here already counts towards the loading time, which is why the growing-text
    // test starts its clock at 1/60 s.
    void open_menu() {
        world.engine.load_scene_now("MainMenu");
        world.step();
    }
    /// Which of the menu's controls are shown, in a fixed order.
    std::string shown_controls() {
        // Names are joined by single spaces in list order, so one string comparison checks both
        // what is shown and what is hidden. An empty string means none of the five is shown.
        std::string out;
        for (const char* name :
             {"btn_1_mode", "btn_2_mode", "btn_new_mode_1", "btn_choose_level", "loading_txt"})
            if (is_shown(world.engine, name))
                out += std::string(out.empty() ? "" : " ") + name;
        return out;
    }

    kb::test::TestWorld world;
};

TEST_F(MainMenu, TheFirstVisitOfARunWaitsBehindAGrowingLoadingText) {
    open_home();
    // The check for 1.0 further down shows that opening the menu sets the time scale back.
    world.engine.time().time_scale = 0.0f;  // as a paused game might leave it
    open_menu();
    EXPECT_TRUE(world.engine.log().contains("fisrt_load_mainmenu True"));
    EXPECT_FALSE(session().fisrt_load_mainmenu);
    EXPECT_EQ(world.engine.time().time_scale, 1.0f);
    EXPECT_EQ(shown_controls(), "loading_txt");

    // One frame has run (1/60 s); the marks fall between the thresholds.
    struct Mark {
        float seconds;
        const char* text;
    } marks[] = {{0.5f, "Loading."},
                 {1.5f, "Loading.."},
                 {2.5f, "Loading..."},
                 {3.5f, "Loading...."},
                 {4.25f, "Loading....."}};
    float at = 1.0f / 60.0f;
    for (const Mark& m : marks) {
        // The marks are times since the menu opened while run() takes a duration, so the time
        // already spent is subtracted: from 0.5 to 1.5 it runs 1.0 s.
        world.run(m.seconds - at);
        at = m.seconds;
        EXPECT_EQ(text_of(world.engine, "loading_txt"), m.text) << "at " << m.seconds << " s";
        EXPECT_EQ(shown_controls(), "loading_txt");
    }
    // This brings the clock to 4.25 + 0.35 = 4.6 s, by which time the loading text has given way
    // to the buttons.
    world.run(0.35f);
    EXPECT_EQ(shown_controls(), "btn_new_mode_1 btn_choose_level");
    EXPECT_TRUE(is_shown(world.engine, "btn_conti"));

    // Later visits of the same run show the buttons at once.
    world.engine.load_scene_now("Home");
    world.step();
    // The session keeps its cleared flag across both scene loads, so this visit skips the wait.
    open_menu();
    EXPECT_TRUE(world.engine.log().contains("fisrt_load_mainmenu False"));
    EXPECT_EQ(shown_controls(), "btn_new_mode_1 btn_choose_level");
}

TEST_F(MainMenu, ADeviceInFullModeShowsBothModesAtOnceEvenOnTheFirstVisit) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first ? "first visit" : "later visit");
        kb::test::TestWorld fresh;
        test::prepare_program(fresh);
        // Written before Home loads, so that the stored value is there from the first scene on.
        fresh.prefs().set_int("full_mode_1.6.5", 1);
        fresh.engine.load_scene_now("Home");
        fresh.step();
        if (!first)
            session().fisrt_load_mainmenu = false;
        fresh.engine.load_scene_now("MainMenu");
        fresh.step();
        // Joined by hand because shown_controls() looks at the fixture's world, not at this one.
        std::string controls;
        for (const char* name :
             {"btn_1_mode", "btn_2_mode", "btn_new_mode_1", "btn_choose_level", "loading_txt"})
            if (is_shown(fresh.engine, name))
                controls += std::string(controls.empty() ? "" : " ") + name;
        EXPECT_EQ(controls, "btn_1_mode btn_2_mode btn_choose_level");
        EXPECT_EQ(text_of(fresh.engine, "btn_1_mode"), "Classic Mode");
        EXPECT_EQ(text_of(fresh.engine, "btn_2_mode"), "New Mode");
    }
}

TEST_F(MainMenu, FullModeGrantedDuringTheLoadingTextEndsItAtOnce) {
    open_home();
    open_menu();
    world.run(1.0f);
    EXPECT_EQ(shown_controls(), "loading_txt");
    // Set about one second in, well before the text would end by itself after more than four
    // seconds, so the change of controls must come from the mode.
    session().full_mode = 1;
    world.step(2);
    EXPECT_EQ(shown_controls(), "btn_1_mode btn_2_mode btn_choose_level");
}

// The mode buttons and the notifications, against a real switch server
// ---------------------------------------------------------------------------------------------------------

class MainMenuWithServer : public ::testing::Test {
  protected:
    // The server has to be up before the world is built, because the configuration callback asks
    // it for its address.
    MainMenuWithServer()
        : server(root.path()), world(1, [this](ServiceBundleConfig& config) {
              config.services.switch_server = server.base_url();
          }) {}

    /// Stops the server and returns its closing summary line.
    std::string stop_server() {
        // The summary is written as the server closes, so stop it before reading its lines.
        // Without such a line the result is empty and the callers' searches fail visibly.
        server.stop();
        for (const std::string& line : server.lines())
            if (line.find("notifications:") != std::string::npos)
                return line;
        return {};
    }

    // The order matters: members are built from top to bottom and destroyed in reverse, so the
    // world goes before the server it talks to, and the server before the folder it serves.
    kb::test::TempDir root;
    kb::test::ServerProcess server;
    kb::test::TestWorld world;
};

TEST_F(MainMenuWithServer, EachModeButtonRecordsTheModeAndOpensItsScreen) {
    struct Case {
        const char* control;
        const char* screen;
        std::optional<bool> is_new_mode;  // none: left as it was
        const char* playing_mode;
    } cases[] = {
        {"btn_1_mode", "maze_Bando_Play", false, "classic"},
        {"btn_2_mode", "Bando_Play_new", true, ""},
        {"btn_conti", "Bando_Play_conti", std::nullopt, "conti"},
        {"btn_choose_level", "Bando_Menu", std::nullopt, ""},
    };
    test::prepare_program(world);
    // Full mode puts both mode buttons on the screen; otherwise tap() would not find them.
    world.prefs().set_int("full_mode_1.6.5", 1);
    world.engine.load_scene_now("Home");
    world.step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Both starting values are tried so that an untouched flag can be told from one set to a
        // fixed value: after "btn_conti" false stays false and true stays true.
        for (bool before : {false, true}) {
            world.engine.load_scene_now("MainMenu");
            world.step();
            session().is_new_mode = before;
            // Cleared so that an empty expected mode means the button wrote none.
            session().playing_mode.clear();
            tap(world, c.control);
            EXPECT_EQ(world.engine.screen_name(), c.screen);
            EXPECT_EQ(session().is_new_mode, c.is_new_mode.value_or(before));
            EXPECT_EQ(session().playing_mode, c.playing_mode);
        }
    }
    // The notifications reach the server although the menu went with the scene load at once.
    ASSERT_TRUE(step_until(world, [this] { return world.http().in_flight() == 0; }));
    const std::string summary = stop_server();
    // Each button was tapped twice, once per starting value, so a count of 2 means one
    // notification per tap.
    EXPECT_NE(summary.find("kabloom-and-classic_mode_1_6_5.php=2"), std::string::npos) << summary;
    EXPECT_NE(summary.find("kabloom-and-endless_mode_1_6_5.php=2"), std::string::npos) << summary;
}

TEST_F(MainMenuWithServer, TheSingleNewModeButtonStartsTheNewMode) {
    test::prepare_program(world);
    world.engine.load_scene_now("Home");
    world.step();
    // Skips the loading text of a first visit, so the button can be tapped after a single frame.
    // Full mode is not set, which leaves the single new-mode button in place of the pair.
    session().fisrt_load_mainmenu = false;
    world.engine.load_scene_now("MainMenu");
    world.step();
    tap(world, "btn_new_mode_1");
    EXPECT_EQ(world.engine.screen_name(), "Bando_Play_new");
    EXPECT_TRUE(session().is_new_mode);
}

// The file grants full mode when it begins with the exact token: "kblm and more" does, while a
// shortened, upper-case or space-led text does not.
TEST_F(MainMenuWithServer, TheRemoteSwitchGrantsFullModeOnlyForTheTokenAtTheStart) {
    struct Case {
        std::optional<std::string> file;  // none: the server answers 404
        bool granted;
    } cases[] = {
        {std::string("kblm"), true},  {std::string("kblm and more\n"), true}, {std::string("kbl"), false},
        {std::string("KBLM"), false}, {std::string(" kblm"), false},          {std::string(""), false},
        {std::nullopt, false},
    };
    test::prepare_program(world);
    world.engine.load_scene_now("Home");
    world.step();
    // The cases are spelled out against this token, so a different setting would make them
    // meaningless.
    ASSERT_EQ(world.bundle().services().settings.switch_token, "kblm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? "switch file \"" + *c.file + "\"" : std::string("no switch file"));
        if (c.file)
            root.write("kabloom-mode-and-1-6-5.txt", *c.file);
        else
            std::remove(root.file("kabloom-mode-and-1-6-5.txt").c_str());
        // Both the stored and the live value are reset, or a grant from an earlier case would pass
        // for one from this case.
        world.prefs().set_int("full_mode_1.6.5", 0);
        session().full_mode = 0;
        // The log keeps the lines of earlier cases, so the count is compared with this starting
        // point.
        const long oks = test::log_count(world.engine, "ok");

        // Its token ties the sequence to this object, which therefore has to stay alive until the
        // wait below is over.
        LifeAnchor requester;
        bool check_full_mode = false;
        bool finished = false;
        // The sequence reaches its captured variables through this lambda object, so the lambda
        // must be kept in a named variable until the sequence ends, not called as a temporary.
        auto run = [&]() -> Sequence {
            Sequence fetch = MainMenu_manager::fetch_remote_switch(world.engine, requester.token(),
                                                                   [&] { check_full_mode = true; });
            co_await std::move(fetch);
            finished = true;
        };
        world.engine.sequences().start(requester.token(), run());
        ASSERT_TRUE(step_until(world, [&] { return finished; }));

        EXPECT_EQ(check_full_mode, c.granted);
        EXPECT_EQ(session().full_mode, c.granted ? 1 : 0);
        EXPECT_EQ(world.prefs().get_int("full_mode_1.6.5"), c.granted ? 1 : 0);
        // The line "ok" is logged once when the file is missing and not at all when one is
        // delivered, granted or not.
        EXPECT_EQ(test::log_count(world.engine, "ok") - oks, c.file ? 0 : 1);
    }
}

// The port refuses connections, so the fetch has to end by itself and let the awaiting sequence go
// on.
TEST(RemoteSwitch, AnUnreachableServerChangesNothing) {
    kb::test::TestWorld world(
        1, [](ServiceBundleConfig& config) { config.services.switch_server = test::refused_base_url(); });
    test::prepare_program(world);
    world.engine.load_scene_now("Home");
    LifeAnchor requester;
    bool finished = false;
    auto run = [&]() -> Sequence {
        Sequence fetch = MainMenu_manager::fetch_remote_switch(world.engine, requester.token());
        co_await std::move(fetch);
        finished = true;
    };
    world.engine.sequences().start(requester.token(), run());
    ASSERT_TRUE(step_until(world, [&] { return finished; }));
    EXPECT_TRUE(world.engine.log().contains("ok"));
    EXPECT_EQ(session().full_mode, 0);
    // Checks for the key itself, since a stored 0 would read like a value never written.
    EXPECT_FALSE(world.prefs().has_key("full_mode_1.6.5"));
}

}  // namespace
}  // namespace kb::session

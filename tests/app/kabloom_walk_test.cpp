// Walks the real `kabloom` program through every path a player can take from the home screen, by clicking
// and tapping as a person would, and checks each screen that opens: the right screen is built, its
// controls are shown, nothing in the wiring is missing, and the program ends cleanly.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/kabloom_process.h"

namespace {

using Json = nlohmann::json;
using kb::test::KabloomOutcome;

// Ways onto each screen, as a player gets there. Each ends on the screen it names.
const std::string kGameSelect = "click Kabloom\nrun 0.5\n";
const std::string kTank = kGameSelect + "tap go_tank\nrun 1\n";
const std::string kTankPause = kTank + "tap go_pause\nrun 0.5\n";
// The tank turns to its own castle and shoots through the bricks to the eagle.
const std::string kTankGameOver = kTank + "tap press_Right\npress shoot\nrun 3\nrelease shoot\nrun 0.5\n";
const std::string kBomber = kGameSelect + "tap go_1_player\nrun 1\n";
const std::string kBomberSetting = kBomber + "tap go_setting\nrun 0.5\n";
const std::string kBattle = kGameSelect + "tap go_2_player\nrun 1\n";
// The main menu shows its buttons once its loading text has run out.
const std::string kMainMenu = "click Wheelzo\nrun 5\n";
const std::string kMazeNew = kMainMenu + "click \"New Mode\"\nrun 1\n";
const std::string kMazeContinue = kMainMenu + "click Continue\nrun 1\n";
const std::string kMazeSetting = kMazeContinue + "tap go_setting\nrun 0.5\n";
const std::string kLevelSelect = kMainMenu + "click \"Select Level\"\nrun 1\n";
const std::string kEggEndless = kLevelSelect + "click Challenge\nrun 1\n";
const std::string kEggEndlessPause = kEggEndless + "tap btnPause\nrun 0.5\n";
const std::string kEggMap = kLevelSelect + "click \"Egg Map\"\nrun 1\n";
const std::string kEggMapMenu = kEggMap + "click Menu\nrun 0.5\n";

struct Walk {
    const char* name;
    std::string script;
    const char* screen;               ///< the screen built at the end
    std::vector<const char*> shown;   ///< objects that must be shown there
    std::vector<const char*> hidden;  ///< objects that must exist there, hidden
    double timescale = -1;            ///< the time scale there; -1: not checked
};

void PrintTo(const Walk& walk, std::ostream* out) {
    *out << walk.name;
}

std::string test_name(const ::testing::TestParamInfo<Walk>& info) {
    return info.param.name;
}

std::vector<Walk> walks() {
    // clang-format off
    return {
        {"Home", "", "Home", {"Kabloom", "Wheelzo"}, {}},
        {"GameSelect", kGameSelect, "home_bomb", {"go_tank", "go_1_player", "go_2_player", "btn_back"}, {}},
        {"GameSelectBack", kGameSelect + "click Back\nrun 0.5\n", "Home", {"Kabloom", "Wheelzo"}, {}},
        {"Tank", kTank, "Bando_Play", {"go_pause", "shoot", "press_Left", "go_sound"}, {"pause_board"}},
        {"TankPause", kTankPause, "Bando_Play",
         {"pause_board", "go_conti_play", "go_replay", "go_select_level", "go_home"}, {}, 0.0},
        {"TankPauseContinue", kTankPause + "tap go_conti_play\nrun 0.5\n", "Bando_Play", {"go_pause"},
         {"pause_board"}, 1.0},
        // The paused time scale lasts across the reload until the new round's first press.
        {"TankPauseReplay", kTankPause + "tap go_replay\nrun 1\n", "Bando_Play", {"go_pause"}, {"pause_board"},
         0.0},
        {"TankReplayFirstPress", kTankPause + "tap go_replay\nrun 1\ntap press_Up\nrun 0.5\n", "Bando_Play",
         {"go_pause"}, {"pause_board"}, 1.0},
        {"TankPauseOtherLevels", kTankPause + "tap go_select_level\nrun 1\n", "Bando_Menu", {"btn_level_1"}, {},
         1.0},
        {"TankPauseHome", kTankPause + "tap go_home\nrun 1\n", "Home", {"Kabloom"}, {}},
        {"TankGameOver", kTankGameOver, "Bando_Play", {"go_game_over", "replay", "select level"},
         {"pause_board", "go_game_win"}, 0.0},
        {"TankGameOverReplay", kTankGameOver + "click Replay\nrun 1\n", "Bando_Play", {"go_pause"},
         {"go_game_over"}, 0.0},
        {"TankGameOverLevels", kTankGameOver + "click \"Select level\"\nrun 1\n", "Bando_Menu",
         {"btn_level_1"}, {}},
        {"Bomber", kBomber, "bomber_Bando_Play", {"putBomb", "go_setting", "joystick_up", "level_txt"},
         {"setting", "gameOver", "gameWin"}},
        {"BomberSetting", kBomberSetting, "bomber_Bando_Play",
         {"setting", "go_continue", "go_restart_p", "go_level", "go_home"}, {}, 0.0},
        {"BomberSettingContinue", kBomberSetting + "tap go_continue\nrun 0.5\n", "bomber_Bando_Play",
         {"putBomb"}, {"setting"}, 1.0},
        {"BomberSettingRestart", kBomberSetting + "tap go_restart_p\nrun 1\n", "bomber_Bando_Play",
         {"putBomb"}, {"setting"}},
        {"BomberSettingLevels", kBomberSetting + "tap go_level\nrun 1\n", "Bando_Menu", {"btn_level_1"}, {}},
        {"BomberSettingHome", kBomberSetting + "tap go_home\nrun 1\n", "Home", {"Kabloom"}, {}},
        {"Battle", kBattle, "multi_list_battle", {"go_home", "go_lbl"}, {"group_waiting_pl2"}},
        {"BattleHome", kBattle + "click Home\nrun 0.5\n", "Home", {"Kabloom"}, {}},
        {"MainMenu", kMainMenu, "MainMenu", {"btn_new_mode_1", "btn_choose_level", "btn_conti", "btn_back"},
         {"loading_txt"}, 1.0},
        // The first visit shows a loading text before the buttons.
        {"MainMenuLoading", "click Wheelzo\nrun 1\n", "MainMenu", {"loading_txt"},
         {"btn_new_mode_1", "btn_choose_level"}},
        {"MainMenuBack", kMainMenu + "click Back\nrun 0.5\n", "Home", {"Kabloom"}, {}},
        {"MazeNew", kMazeNew, "Bando_Play_new", {"putBomb", "joystick_up", "go_setting", "score", "level_txt"},
         {"setting", "gameOver", "gameWin", "man_woman_btn", "hide_border_btn"}},
        {"MazeContinue", kMazeContinue, "Bando_Play_conti",
         {"putBomb", "joystick_up", "player_team_btn", "teamate", "time_txt", "life_remain_txt"},
         {"setting", "rewardHelp_board"}},
        {"MazeSetting", kMazeSetting, "Bando_Play_conti",
         {"setting", "go_continue", "go_restart_p", "go_reset", "go_level", "go_main_menu"}, {}, 0.0},
        {"MazeSettingContinue", kMazeSetting + "tap go_continue\nrun 0.5\n", "Bando_Play_conti", {"putBomb"},
         {"setting"}, 1.0},
        {"MazeSettingRestart", kMazeSetting + "tap go_restart_p\nrun 1\n", "maze_Bando_Play", {"putBomb"},
         {"setting"}},
        {"MazeSettingMainMenu", kMazeSetting + "tap go_main_menu\nrun 1\n", "MainMenu", {"btn_choose_level"}, {}},
        {"LevelSelect", kLevelSelect, "Bando_Menu",
         {"btn_level_1", "btnThuThach", "btnBanDo", "btnQuayLai", "btn_back"}, {}},
        {"LevelOne", kLevelSelect + "tap btn_level_1\nrun 1\n", "bomber_Bando_Play", {"putBomb", "level_txt"},
         {}},
        {"LevelSelectMainMenu", kLevelSelect + "click \"Main Menu\"\nrun 1\n", "MainMenu",
         {"btn_choose_level"}, {}},
        {"LevelSelectBack", kLevelSelect + "click Back\nrun 1\n", "Home", {"Kabloom"}, {}},
        {"EggEndless", kEggEndless, "GamePlay", {"btnPause", "btnSetting", "score_text"}, {}},
        {"EggEndlessPause", kEggEndlessPause, "GamePlay",
         {"btnsetting_Resume", "btnsetting_Newbgame", "btnsetting_MainMenu"}, {}, 0.0},
        {"EggEndlessResume", kEggEndlessPause + "click Resume\nrun 0.5\n", "GamePlay", {"btnPause"},
         {"btnsetting_Resume"}, 1.0},
        {"EggEndlessNewGame", kEggEndlessPause + "click \"New Game\"\nrun 1\n", "GamePlay", {"btnPause"},
         {"btnsetting_Resume"}},
        {"EggEndlessMainMenu", kEggEndlessPause + "click \"Main Menu\"\nrun 1\n", "MainMenu",
         {"btn_choose_level"}, {}},
        {"EggMap", kEggMap, "BanDo_Play", {"btnPause", "btnSetting", "Level_text"}, {}},
        {"EggMapMenu", kEggMapMenu, "BanDo_Play",
         {"btnsetting_Resume", "btnsetting_Newbgame", "btnsetting_MainMenu", "btnsetting_SelectLevel"}, {}},
        {"EggMapSelectLevel", kEggMapMenu + "click \"Select Level\"\nrun 1\n", "Bando_Menu", {"btnBanDo"}, {}},
    };
    // clang-format on
}

/// Complains about everything that shows a run went wrong: a bad exit, a crash, a sanitizer report,
/// output that is not JSON, or a wiring fault in the log.
void expect_clean(const KabloomOutcome& o) {
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(o.bad_lines.empty()) << o.bad_lines.front();
    EXPECT_EQ(o.err.find("runtime error"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("Sanitizer"), std::string::npos) << o.err;
    for (const std::string& fault : kb::test::wiring_faults(o))
        ADD_FAILURE() << "log: " << fault;
}

class WalkTest : public ::testing::TestWithParam<Walk> {
  protected:
    kb::test::TempDir dir;
};

TEST_P(WalkTest, BuildsTheScreenWithItsControls) {
    const Walk& walk = GetParam();
    KabloomOutcome o = run_kabloom(dir, walk.script + "screen\ndump\nstep 30\nscreen\nlog\n");
    expect_clean(o);
    std::vector<Json> screens = o.screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0]["screen"], std::string(walk.screen));
    EXPECT_EQ(screens[1]["screen"], std::string(walk.screen)) << "the screen stays when nobody touches it";
    EXPECT_TRUE(screens[0]["advert"].is_null()) << "no advert covers a screen on a first start";
    if (walk.timescale >= 0) {
        EXPECT_EQ(screens[0]["timescale"], walk.timescale);
    }

    // Names repeat across boards (each board has its own "go_home"), so an object counts as shown when
    // any object of that name is shown.
    auto count = [&](const char* name, bool shown_only) {
        int n = 0;
        for (const Json& line : o.lines) {
            if (line.value("name", "") == name && line.contains("visible") &&
                (!shown_only || line["visible"] == true))
                ++n;
        }
        return n;
    };
    for (const char* name : walk.shown)
        EXPECT_GT(count(name, true), 0) << "\"" << name << "\" is shown";
    for (const char* name : walk.hidden) {
        EXPECT_GT(count(name, false), 0) << "\"" << name << "\" exists";
        EXPECT_EQ(count(name, true), 0) << "\"" << name << "\" is hidden";
    }
}

INSTANTIATE_TEST_SUITE_P(Kabloom, WalkTest, ::testing::ValuesIn(walks()), test_name);

// Every shown button, pressed once
// ---------------------------------------------------------------------------------------------------------

struct Screen {
    const char* name;
    std::string script;
    const char* screen;
};

std::vector<Screen> screens_with_buttons() {
    return {
        {"Home", "", "Home"},
        {"GameSelect", kGameSelect, "home_bomb"},
        {"Tank", kTank, "Bando_Play"},
        {"TankPause", kTankPause, "Bando_Play"},
        {"TankGameOver", kTankGameOver, "Bando_Play"},
        {"Bomber", kBomber, "bomber_Bando_Play"},
        {"BomberSetting", kBomberSetting, "bomber_Bando_Play"},
        {"Battle", kBattle, "multi_list_battle"},
        {"MainMenu", kMainMenu, "MainMenu"},
        {"MazeNew", kMazeNew, "Bando_Play_new"},
        {"MazeContinue", kMazeContinue, "Bando_Play_conti"},
        {"MazeSetting", kMazeSetting, "Bando_Play_conti"},
        {"LevelSelect", kLevelSelect, "Bando_Menu"},
        {"EggEndless", kEggEndless, "GamePlay"},
        {"EggEndlessPause", kEggEndlessPause, "GamePlay"},
        {"EggMap", kEggMap, "BanDo_Play"},
        {"EggMapMenu", kEggMapMenu, "BanDo_Play"},
    };
}

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name;
}

std::string screen_name(const ::testing::TestParamInfo<Screen>& info) {
    return info.param.name;
}

class EveryButtonTest : public ::testing::TestWithParam<Screen> {
  protected:
    kb::test::TempDir dir;
};

TEST_P(EveryButtonTest, EachShownButtonCanBePressedOnceInAFreshRun) {
    const Screen& s = GetParam();
    KabloomOutcome first = run_kabloom(dir, s.script + "screen\ndump\nlog\n");
    expect_clean(first);
    ASSERT_FALSE(first.screens().empty());
    ASSERT_EQ(first.screens()[0]["screen"], s.screen);

    std::set<std::string> seen;
    std::vector<std::string> names;
    for (const Json& b : first.shown_buttons()) {
        if (seen.insert(b["name"].get<std::string>()).second)
            names.push_back(b["name"]);
    }
    ASSERT_FALSE(names.empty()) << "the screen shows a button";
    for (const std::string& name : names) {
        SCOPED_TRACE("pressing \"" + name + "\" on " + s.name);
        // Press, hold a moment (some buttons act on the press, some on the release), let go, and let
        // whatever it starts run for a while.
        KabloomOutcome o = run_kabloom(dir, s.script + "press \"" + name + "\"\nstep 3\nrelease \"" + name +
                                                "\"\nrun 2\nscreen\ndump\nlog\n");
        expect_clean(o);
        EXPECT_EQ(o.screens().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Kabloom, EveryButtonTest, ::testing::ValuesIn(screens_with_buttons()), screen_name);

// A restless player
// ---------------------------------------------------------------------------------------------------------

/// Seeded random presses, drags and keys anywhere on each screen, for a few hundred frames: wherever they
/// lead, the program must keep to its wiring and end cleanly.
TEST_P(EveryButtonTest, RandomTouchesAndKeysKeepTheProgramSound) {
    const Screen& s = GetParam();
    static const char* const kKeys[] = {"Left",   "Right", "Up", "Down", "Z", "Space",
                                        "Escape", "P",     "W",  "A",    "S", "D"};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        std::string script = s.script;
        for (int i = 0; i < 60; ++i) {
            const int x = below(960), y = below(540);
            switch (below(4)) {
                case 0:
                    script += "pointer down " + std::to_string(x) + " " + std::to_string(y) + "\nstep " +
                              std::to_string(1 + below(4)) + "\npointer up " + std::to_string(x) + " " +
                              std::to_string(y) + "\n";
                    break;
                case 1:
                    script += "pointer down " + std::to_string(x) + " " + std::to_string(y) +
                              "\npointer move " + std::to_string(below(960)) + " " +
                              std::to_string(below(540)) + "\nstep 2\npointer up " +
                              std::to_string(below(960)) + " " + std::to_string(below(540)) + "\n";
                    break;
                case 2: {
                    const std::string key = kKeys[below(12)];
                    script += "key down " + key + "\nstep " + std::to_string(1 + below(10)) + "\nkey up " +
                              key + "\n";
                    break;
                }
                default:
                    script += "ads " + std::string(below(2) ? "finish" : "close") + "\n";
                    break;
            }
            script += "step " + std::to_string(1 + below(8)) + "\n";
        }
        script += "screen\nlog\n";
        SCOPED_TRACE(std::string(s.name) + ", seed " + std::to_string(seed));
        KabloomOutcome o = run_kabloom(dir, script, static_cast<int>(seed));
        expect_clean(o);
        // Escape on Home and a press on the quit board's Quit end the program before the last lines.
        EXPECT_LE(o.screens().size(), 1u);
    }
}

// Stored values at their edges
// ---------------------------------------------------------------------------------------------------------

/// Every stored number the games read, set to `value` (as an old or damaged save might hold), then a walk
/// onto each screen and a moment of play there.
class StoredValuesTest : public ::testing::TestWithParam<long long> {
  protected:
    kb::test::TempDir dir;
};

TEST_P(StoredValuesTest, EveryScreenOpensAndPlaysWithStoredNumbersAtTheEdges) {
    const std::string value = std::to_string(GetParam());
    std::string prefs;
    for (const char* key : {"level", "max_level_bomb", "bom_max", "bom_dai", "speed", "di_xuyen", "life_left",
                            "sound_off", "life", "so_luong_sao", "sound", "sung", "thuyen", "highscore",
                            "max_level", "page_num", "play_time", "full_mode_1.6.5"})
        prefs += std::string("pref set int ") + key + " " + value + "\n";
    prefs += "pref set real x_root " + value + "\npref set text image " + value + "\n";
    prefs += "pref set text amthanh_off " + value + "\n";
    // The stored values are read when the first screen is built again.
    prefs += "load Home\nrun 0.5\n";
    for (const Screen& s : screens_with_buttons()) {
        SCOPED_TRACE(std::string(s.name) + " with every stored number " + value);
        // A press in the middle of the screen and some play: the games read their stored values as they go.
        KabloomOutcome o = run_kabloom(
            dir, prefs + s.script + "pointer down 480 200\nstep 2\npointer up 480 200\nrun 2\nscreen\nlog\n");
        expect_clean(o);
        ASSERT_EQ(o.screens().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Kabloom, StoredValuesTest,
                         ::testing::Values(-2147483648LL, -1LL, 0LL, 1000000LL, 2147483647LL));

}  // namespace

// The keyboard alone
// ---------------------------------------------------------------------------------------------------------

/// A key pressed and let go on the next frame.
std::string press(const std::string& key) {
    return "key down " + key + "\nstep 1\nkey up " + key + "\n";
}

TEST(KeyboardOnly, PlaysFromHomeToATankGameOverAndBackHomeToQuit) {
    kb::test::TempDir dir;
    const std::string script =
        // Home's highlight starts on "Kabloom"; the game select's on the tank.
        "state KeyNavigator\n" + press("Return") + "run 0.5\nscreen\nstate KeyNavigator\n" + press("Return") +
        "run 1\nscreen\n"
        // The tank turns to its own castle and shoots the eagle: the game-over board offers Replay first.
        + press("Right") + "key down Space\nrun 3\nkey up Space\nrun 0.5\nstate KeyNavigator\n" +
        // Escape on a board without a back button does nothing; Return replays.
        press("Escape") + "step 2\nfind go_game_over\n" + press("Return") +
        "run 1\nscreen\nfind go_game_over\n"
        // Escape opens the pause board on Continue; "Go Home" lies under Replay, left of Continue (under
        // Continue lie the device's own settings).
        + press("Escape") + "run 0.3\nstate KeyNavigator\n" + press("Left") + press("Down") +
        "state KeyNavigator\n" +
        press("Return") +
        "run 1\nscreen\n"
        // Escape on Home: the quit board, on "Quit"; Return ends the program, and no line after it runs.
        + press("Escape") + "state KeyNavigator\n" + press("Return") + "screen\n";
    ASSERT_EQ(script.find("pointer"), std::string::npos);
    ASSERT_EQ(script.find("tap"), std::string::npos);
    KabloomOutcome o = run_kabloom(dir, script);
    expect_clean(o);

    std::vector<Json> focus;
    std::vector<std::string> game_over_shown;
    for (const Json& line : o.lines) {
        if (line.contains("highlighted"))
            focus.push_back(line);
        if (line.value("name", "") == "go_game_over")
            game_over_shown.push_back(line["visible"] == true ? "shown" : "hidden");
    }
    ASSERT_EQ(focus.size(), 6u);
    EXPECT_EQ(focus[0]["highlighted"], "Kabloom");
    EXPECT_EQ(focus[1]["highlighted"], "go_tank");
    EXPECT_EQ(focus[2]["board"], "go_game_over");
    EXPECT_EQ(focus[2]["highlighted"], "replay");
    EXPECT_EQ(focus[3]["board"], "pause_board");
    EXPECT_EQ(focus[3]["highlighted"], "go_conti_play");
    EXPECT_EQ(focus[4]["highlighted"], "go_home");
    EXPECT_EQ(focus[5]["board"], "quit_board");
    EXPECT_EQ(focus[5]["highlighted"], "quit_yes");
    EXPECT_EQ(game_over_shown, (std::vector<std::string>{"shown", "hidden"}))
        << "Escape left it; Return replayed";

    std::vector<std::string> built;
    for (const Json& s : o.screens())
        built.push_back(s["screen"]);
    EXPECT_EQ(built, (std::vector<std::string>{"home_bomb", "Bando_Play", "Bando_Play", "Home"}))
        << "the last screen line comes after Quit and never runs";
}

TEST(KeyboardOnly, OneHeldEscapeLeavesOneScreen) {
    kb::test::TempDir dir;
    // Escape held across the load from the game select (SDL's repeats arrive as more presses).
    KabloomOutcome o =
        run_kabloom(dir, kGameSelect +
                             "key down Escape\nrun 0.5\nkey down Escape\nkey down Escape\n"
                             "run 0.5\nscreen\nfind quit_board\nkey up Escape\nrun 0.2\nscreen\n");
    expect_clean(o);
    std::vector<Json> screens = o.screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0]["screen"], "Home");
    EXPECT_EQ(screens[1]["screen"], "Home");
    for (const Json& line : o.lines) {
        if (line.value("name", "") == "quit_board") {
            EXPECT_EQ(line["visible"], false) << "the held Escape does not go on to open the quit board";
        }
    }
}

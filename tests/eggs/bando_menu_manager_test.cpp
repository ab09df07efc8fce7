// The egg map menu on the level-select screen: its pages and the ways into the two egg games.

#include "eggs/bando_menu_manager.h"

#include "egg_test_support.h"

namespace kb::eggs::test {
namespace {

class MapMenu : public ::testing::Test {
  protected:
    // The instance is looked up on each call, so after another open the tests reach the current
    // menu. A screen has to be open first, as the result is dereferenced at once.
    Bando_Menu_manager& menu() { return *Bando_Menu_manager::instances.get(); }
    EggWorld w;
};

struct PageCase {
    int stored;  // -1: never written
    int level_max;
    int page_max;
};

TEST_F(MapMenu, PagesComeFromTheStoredPageNumber) {
    // page_max is the stored number divided by 20 without the fraction: 19 gives 0, 20 gives 1 and
    // 45 gives 2. level_max is the stored number itself but at least 1, so a missing key and a
    // stored 0 give the same result.
    const PageCase cases[] = {{-1, 1, 0}, {0, 1, 0}, {19, 19, 0}, {20, 20, 1}, {45, 45, 2}};
    for (const PageCase& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        if (c.stored < 0) {
            w.world.prefs().delete_key("page_num");
        } else {
            w.world.prefs().set_int("page_num", c.stored);
        }
        // Time is stopped first, so the value 1 below shows that opening the menu starts it again.
        w.engine.time().time_scale = 0.0f;
        w.open("Bando_Menu");
        EXPECT_EQ(menu().level_max, c.level_max);
        EXPECT_EQ(menu().page_max, c.page_max);
        EXPECT_EQ(w.engine.time().time_scale, 1.0f);
    }
}

TEST_F(MapMenu, NextWrapsAfterTheLastPageAndPreviousDoesNothing) {
    w.world.prefs().set_int("page_num", 45);
    w.open("Bando_Menu");
    std::vector<int> pages;
    // With 45 stored the pages are 0 to 2, so the third press goes from 2 back to 0.
    for (int i = 0; i < 5; ++i) {
        menu().Next();
        pages.push_back(menu().page_num);
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 0, 1, 2}));
    // The menu stands on page 2, where a working step back would give 1, so an unchanged number
    // shows that nothing moved.
    menu().Previous();
    EXPECT_EQ(menu().page_num, 2);
}

TEST_F(MapMenu, SharesTheScreenWithTheLevelSelectGrid) {
    w.open("Bando_Menu");
    EXPECT_NE(w.engine.find("Scroll_View"), nullptr) << "the level-select part is still there";
    EXPECT_NE(w.engine.find("btnBanDo"), nullptr);
    EXPECT_NE(w.engine.find("btnThuThach"), nullptr);
    EXPECT_NE(w.engine.find("btnQuayLai"), nullptr);
    w.open("bando_Menu");
    EXPECT_NE(w.engine.find("btnBanDo"), nullptr) << "the other spelling builds the same screen";
}

struct LeaveCase {
    const char* button;
    int level_text;
    const char* screen;
    const char* title;  // the map game's level label, or null
};

TEST_F(MapMenu, ButtonsStartTheGames) {
    // Level 0 is raised to 1 on the way into the map game; 5 is taken as it is. The rows without a
    // title leave for screens that have no such label to check.
    const LeaveCase cases[] = {
        {"btnThuThach", 3, "GamePlay", nullptr},
        {"btnQuayLai", 3, "MainMenu", nullptr},
        {"btnBanDo", 5, "BanDo_Play", "Level 5"},
        {"btnBanDo", 0, "BanDo_Play", "Level 1"},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " at level " + std::to_string(c.level_text));
        // The chosen level travels to the game through the session, so it is set before the button
        // is tapped.
        w.session().level_text = c.level_text;
        w.open("Bando_Menu");
        w.tap(c.button);
        EXPECT_EQ(w.engine.screen_name(), c.screen);
        if (c.title != nullptr) {
            w.step();
            EXPECT_EQ(w.text("Level_text"), c.title);
            EXPECT_EQ(EggsGen_BanDo::instances->level, std::max(1, c.level_text));
        }
    }
}

}  // namespace
}  // namespace kb::eggs::test

/*
 * Checks how scene names turn into screens and how several modules share one screen. The first
 * test asks the registry directly, without loading the listed scenes, since the answer depends on
 * the name passed and on the screen it is asked from. The others load scenes and look at the
 * objects built or at the log.
 */
#include "session/session_module.h"

#include <gtest/gtest.h>

#include "session/scene_names.h"
#include "session_test_support.h"

namespace kb::session {
namespace {

using test::tap;

TEST(SceneRegistry, EveryNameACallerPassesBuildsItsScreen) {
    kb::test::TestWorld world;
    test::prepare_program(world);
    struct Case {
        const char* name;
        // The screen the caller is on. It decides for "Bando_Play": from "home_bomb" that stays
        // "Bando_Play", from "MainMenu" it becomes "maze_Bando_Play", and from "BanDo_Play" it
        // stays on that screen.
        const char* current;
        const char* screen;
    } cases[] = {
        {"Home", "", "Home"},
        {"home", "bomber_Bando_Play", "Home"},
        {"home_bomb", "Home", "home_bomb"},
        {"MainMenu", "Home", "MainMenu"},
        {"Bando_Play", "home_bomb", "Bando_Play"},
        {"Bando_Play", "Bando_Play", "Bando_Play"},
        {"Bando_Play", "Bando_Menu", "Bando_Play"},
        {"Bando_Play", "bomber_Bando_Play", "Bando_Play"},
        {"Bando_Play", "MainMenu", "maze_Bando_Play"},
        {"Bando_Play", "maze_Bando_Play", "maze_Bando_Play"},
        {"Bando_Play", "Bando_Play_new", "maze_Bando_Play"},
        {"Bando_Play", "Bando_Play_conti", "maze_Bando_Play"},
        {"Bando_Play", "BanDo_Play", "BanDo_Play"},
        {"Bando_Play_new", "MainMenu", "Bando_Play_new"},
        {"Bando_Play_conti", "MainMenu", "Bando_Play_conti"},
        {"Bando_Menu", "Bando_Play", "Bando_Menu"},
        {"bando_Menu", "maze_Bando_Play", "Bando_Menu"},
        {"bomber_Bando_Play", "home_bomb", "bomber_Bando_Play"},
        {"multi_list_battle", "home_bomb", "multi_list_battle"},
        {"multi_list_level", "multi_list_battle", "multi_list_level"},
        {"play_multi", "multi_list_level", "play_multi"},
        {"play_multi_2", "multi_list_level", "play_multi_2"},
        {"GamePlay", "Bando_Menu", "GamePlay"},
        {"BanDo_Play", "Bando_Menu", "BanDo_Play"},
        // Letter case counts.
        {"HOME", "Home", ""},
        {"bando_play", "Home", ""},
        {"Bando_menu", "Home", ""},
    };
    // An empty result stands for a name the registry does not know, as for "HOME".
    for (const Case& c : cases)
        EXPECT_EQ(world.engine.scenes().resolve(c.name, c.current), c.screen)
            << c.name << " from " << c.current;
}

TEST(SceneRegistry, AnUnknownNameIsLoggedAndTheScreenStays) {
    kb::test::TestWorld world;
    test::prepare(world);
    world.engine.load_scene_now("Home");
    world.engine.load_scene("bando_play");
    // The request is made with load_scene(), so a frame is run before checking that the screen
    // stayed.
    world.step();
    EXPECT_EQ(world.engine.screen_name(), "Home");
    EXPECT_TRUE(world.engine.log().contains("Unknown scene: bando_play"));
}

TEST(SceneRegistry, ScreensOtherModulesBuiltGetNoPlaceholderAndSharedScreensKeepEveryPart) {
    kb::test::TestWorld world;
    // These parts must be added before prepare(), so that the session module finds the screens
    // already taken when it registers its own.
    world.engine.scenes().add_part("GamePlay", [](Engine& e) { e.create_object("egg_game"); });
    world.engine.scenes().add_part("Bando_Menu", [](Engine& e) { e.create_object("egg_map_menu"); });
    test::prepare(world);

    world.engine.load_scene_now("GamePlay");
    EXPECT_NE(world.engine.find("egg_game"), nullptr);
    // The part added above is enough to keep the placeholder off this screen.
    EXPECT_EQ(world.engine.find("coming_soon"), nullptr);

    // The lower-case spelling leads to "Bando_Menu", so the part added under that name is built
    // beside the session module's own objects.
    world.engine.load_scene_now("bando_Menu");
    world.step();
    EXPECT_NE(world.engine.find("egg_map_menu"), nullptr);
    EXPECT_NE(world.engine.find("Scroll_View"), nullptr);
    EXPECT_NE(world.engine.find("Text unit"), nullptr);
}

}  // namespace
}  // namespace kb::session

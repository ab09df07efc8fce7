/*
 * Enters the menu screens into the scene registry. Art and templates are registered first, then
 * the builders, then the aliases and the route that lead to a screen by another name, and last a
 * fallback for each listed screen.
 */
#include "session/session_module.h"

#include "platform/core/engine.h"
#include "session/scene_names.h"
#include "session/session_art.h"
#include "session/session_screens.h"

namespace kb::session {

// Decides where a request for the tank screen leads, by the screen it is made from. The maze main
// menu and the three maze modes give the classic maze, so kMazeNew does not return to itself; the
// egg map does, and any other screen gives kTank.
std::string route_bando_play(const std::string& current_screen) {
    if (current_screen == screens::kMainMenu || current_screen == screens::kMazeClassic ||
        current_screen == screens::kMazeNew || current_screen == screens::kMazeContinue)
        return screens::kMazeClassic;
    if (current_screen == screens::kEggMap)
        return screens::kEggMap;
    return screens::kTank;
}

void register_module(Engine& engine) {
    art::register_art();
    SceneRegistry& scenes = engine.scenes();
    register_menu_templates(engine);

    scenes.add_part(screens::kHome, build_home);
    scenes.add_part(screens::kGameSelect, build_game_select);
    scenes.add_part(screens::kMainMenu, build_main_menu);
    // The egg map menu adds its own part to the same screen.
    scenes.add_part(screens::kLevelSelect, build_level_select);

    scenes.alias(screens::kHomeAlias, screens::kHome);
    scenes.alias(screens::kLevelSelectAlias, screens::kLevelSelect);
    scenes.route(screens::kTank, route_bando_play);

    // Every screen a caller can reach; one that no module builds (before or after this one registers) shows
    // a placeholder.
    const char* all[] = {screens::kHome,          screens::kGameSelect,   screens::kMainMenu,
                         screens::kTank,          screens::kMazeClassic,  screens::kMazeNew,
                         screens::kMazeContinue,  screens::kLevelSelect,  screens::kBomber,
                         screens::kBattleLobby,   screens::kBattleLevels, screens::kBattlePlayer1,
                         screens::kBattlePlayer2, screens::kEggEndless,   screens::kEggMap};
    for (const char* screen : all)
        scenes.add_fallback(screen, placeholder_builder(screen));
}

}  // namespace kb::session

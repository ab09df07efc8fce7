/*
 * Makes the menu screens known to an engine: art and templates first, then a builder for each of
 * four screens, then the alias names. The builders are only handed to the registry here, which
 * runs them later to fill a scene.
 */
#include "session/session_module.h"

#include "platform/core/engine.h"
#include "session/scene_names.h"
#include "session/session_art.h"
#include "session/session_screens.h"

namespace kb::session {

void register_module(Engine& engine) {
    art::register_art();
    SceneRegistry& scenes = engine.scenes();
    register_menu_templates(engine);
    engine.set_click_sound("Sounds/click");

    const struct {
        const char* screen;
        SceneRegistry::Builder build;
    } menus[] = {
        {screens::kHome, build_home},
        {screens::kGameSelect, build_game_select},
        {screens::kMainMenu, build_main_menu},
        // The games may add parts of their own to the level select.
        {screens::kLevelSelect, build_level_select},
    };
    for (const auto& menu : menus) {
        scenes.add_part(menu.screen, menu.build);
        // The music is a part of its own, so no builder has to set it.
        scenes.add_part(menu.screen, [](Engine& e) { e.audio().set_music(art::kMenuMusic); });
    }
    scenes.alias(screens::kHomeAlias, screens::kHome);
    scenes.alias(screens::kLevelSelectAlias, screens::kLevelSelect);
}

}  // namespace kb::session

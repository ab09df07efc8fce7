#pragma once

#include <string>

#include "platform/core/scene_registry.h"

namespace kb {
class Engine;
}

namespace kb::session {

/// Registers the templates the menu screens build from, each only when no other module has (several are
/// shared with the game screens).
void register_menu_templates(Engine& engine);

/// The home screen, with the session object (created on the first load, a duplicate removes itself).
void build_home(Engine& engine);
/// The game select "home_bomb".
void build_game_select(Engine& engine);
/// The maze main menu "MainMenu".
void build_main_menu(Engine& engine);
/// The level select part of "Bando_Menu".
void build_level_select(Engine& engine);
/// A plain "Coming soon" screen with a button back home, for a screen no module has built; logs its name.
SceneRegistry::Builder placeholder_builder(const std::string& screen);

}  // namespace kb::session

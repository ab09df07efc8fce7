#pragma once

namespace kb {
class Engine;
}

namespace kb::eggs {

class Bando_Menu_manager;

/// Builds the endless egg game (screen "GamePlay").
void build_game_play(Engine& engine);
/// Builds the egg map game (screen "BanDo_Play") at the session's `level_text`.
void build_bando_play(Engine& engine);
/// Adds the egg map menu to the level-select screen ("Bando_Menu").
void build_bando_menu_part(Engine& engine);
/// The map menu's buttons; made when the menu is created, after every part of the screen, so that they
/// lie above the level-select grid.
void build_bando_menu_buttons(Engine& engine, Bando_Menu_manager& menu);

}  // namespace kb::eggs

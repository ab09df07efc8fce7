#pragma once

namespace kb::session {

/// The scene names callers pass, which are the screen ids of the scene registry, plus one screen that no
/// caller names directly (the maze classic mode, reached through "Bando_Play" from the main menu or a maze
/// mode): the one table of the names the program's games and menus pass to one another. Which module builds
/// a screen, and where a name is routed, each game says in its own descriptor; a new game may keep its
/// names in its own folder.
namespace screens {
inline constexpr const char* kHome = "Home";
inline constexpr const char* kGameSelect = "home_bomb";
inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kTank = "Bando_Play";
inline constexpr const char* kMazeClassic = "maze_Bando_Play";
inline constexpr const char* kMazeNew = "Bando_Play_new";
inline constexpr const char* kMazeContinue = "Bando_Play_conti";
inline constexpr const char* kLevelSelect = "Bando_Menu";
inline constexpr const char* kBomber = "bomber_Bando_Play";
inline constexpr const char* kBattleLobby = "multi_list_battle";
inline constexpr const char* kBattleLevels = "multi_list_level";
inline constexpr const char* kBattlePlayer1 = "play_multi";
inline constexpr const char* kBattlePlayer2 = "play_multi_2";
/// The battle lobby's map button asks for it; no screen builds it, so it is logged and the lobby stays.
inline constexpr const char* kBattleMap = "multi_map";
inline constexpr const char* kEggEndless = "GamePlay";
inline constexpr const char* kEggMap = "BanDo_Play";
/// Other spellings callers pass, registered as aliases of the screens above.
inline constexpr const char* kHomeAlias = "home";
inline constexpr const char* kLevelSelectAlias = "bando_Menu";
}  // namespace screens

}  // namespace kb::session

/*
 * Hands the session's game catalogue one descriptor for the two-player battle: art and template
 * registration, four screens with their builders and music, the icon and the selection row. The
 * lobby and the level list share the menu music, while both match screens use the battle's own
 * track. The selection row names the lobby screen, so that screen has to stay in the registered
 * list.
 */
#include "battle/battle_module.h"

#include "battle/battle_scenes.h"
#include "battle/battle_templates.h"
#include "battle/lobby/battle_widgets.h"
#include "bomber/bomber_art.h"
#include "bomber/bomber_pictures.h"
#include "platform/core/engine.h"
#include "session/game_catalogue.h"
#include "session/scene_names.h"
#include "session/session_art.h"

namespace kb::battle {

namespace {
constexpr const char* kIconSheet = "battle_icon";
constexpr const char* kMusic = "Music/battle";
}  // namespace

void register_module(Engine& engine) {
    namespace screens = session::screens;
    // These are designated initialisers, which C++ accepts only in the order in which the struct
    // declares its members, so a new entry must be placed to match that declaration.
    session::register_game(
        engine, {.name = "battle",
                 .register_art = bomber::art::register_art,
                 .register_templates =
                     [](Engine& e) {
                         register_widget_templates(e);
                         register_match_templates(e);
                     },
                 .screens = {{screens::kBattleLobby, build_lobby_scene, session::art::kMenuMusic},
                             {screens::kBattleLevels, build_level_list_scene, session::art::kMenuMusic},
                             {screens::kBattlePlayer1, build_player1_match_scene, kMusic},
                             {screens::kBattlePlayer2, build_player2_match_scene, kMusic}},
                 .icon_sheet = kIconSheet,
                 .icon_painter = bomber::paint::battle_icon,
                 .select_row = session::SelectRow{.place = 2,
                                                  .name = "go_2_player",
                                                  .text = "Fuzelo 2 Players\nFighting with a friend",
                                                  .keys = {"3"},
                                                  .screen = screens::kBattleLobby,
                                                  .kind_game = "bomber_multi"}});
}

}  // namespace kb::battle

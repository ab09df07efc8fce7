#include "maze/maze_module.h"

#include "maze/maze_art.h"
#include "maze/maze_pictures.h"
#include "maze/maze_scene.h"
#include "maze/maze_templates.h"
#include "platform/core/engine.h"
#include "session/game_catalogue.h"
#include "session/scene_names.h"
#include "session/session_art.h"

namespace kb::maze {

namespace {
constexpr const char* kIconSheet = "maze_icon";
constexpr const char* kMusic = "Music/maze";

SceneRegistry::Builder mode(MazeMode m) {
    return [m](Engine& e) { build_maze_scene(e, m); };
}
}  // namespace

void register_module(Engine& engine) {
    namespace screens = session::screens;
    session::register_game(
        engine,
        {.name = "maze",
         .register_parts =
             [](Engine& e) {
                 art::register_art();
                 session::art::register_game_icon(kIconSheet, paint::game_icon, "maze game");
                 register_templates(e);
             },
         .screens = {{screens::kMazeClassic, mode(MazeMode::classic), kMusic},
                     {screens::kMazeNew, mode(MazeMode::fresh), kMusic},
                     {screens::kMazeContinue, mode(MazeMode::conti), kMusic}},
         // "Bando_Play" from the main menu or a maze mode is the classic mode.
         .routes = {{screens::kTank,
                     {screens::kMainMenu, screens::kMazeClassic, screens::kMazeNew, screens::kMazeContinue},
                     screens::kMazeClassic}},
         .icon_sheet = kIconSheet,
         .round_classes = {"GamePlay_manager"}});
}

}  // namespace kb::maze

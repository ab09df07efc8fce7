/*
 * Describes the maze modes to the session layer in a single descriptor, so nothing is built at
 * registration: each screen entry carries a builder that makes its scene when called.
 */
#include "maze/maze_module.h"

#include "maze/maze_art.h"
#include "maze/maze_pictures.h"
#include "maze/maze_scene.h"
#include "maze/maze_templates.h"
#include "platform/core/engine.h"
#include "session/game_catalogue.h"
#include "session/scene_names.h"

namespace kb::maze {

namespace {
constexpr const char* kIconSheet = "maze_icon";
constexpr const char* kMusic = "Music/maze";

// The returned closure captures `m` by value, so it stays valid after this call returns. The three
// screens thus share `build_maze_scene` and differ only in the mode passed on;
// `mode(MazeMode::fresh)` gives the new mode's builder.
SceneRegistry::Builder mode(MazeMode m) {
    return [m](Engine& e) { build_maze_scene(e, m); };
}
}  // namespace

void register_module(Engine& engine) {
    namespace screens = session::screens;
    session::register_game(
        engine,
        {.name = "maze",
         .register_art = art::register_art,
         .register_templates = register_templates,
         .screens = {{screens::kMazeClassic, mode(MazeMode::classic), kMusic},
                     {screens::kMazeNew, mode(MazeMode::fresh), kMusic},
                     {screens::kMazeContinue, mode(MazeMode::conti), kMusic}},
         // "Bando_Play" from the main menu or a maze mode is the classic mode.
         .routes = {{screens::kTank,
                     {screens::kMainMenu, screens::kMazeClassic, screens::kMazeNew, screens::kMazeContinue},
                     screens::kMazeClassic}},
         .icon_sheet = kIconSheet,
         .icon_painter = paint::game_icon,
         .round_classes = {"GamePlay_manager"}});
}

}  // namespace kb::maze

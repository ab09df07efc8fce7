/*
 * Registers the maze's art and templates, then ties each of the three screens to the one scene
 * builder, which differs between them just by the MazeMode passed in.
 */
#include "maze/maze_module.h"

#include "maze/maze_art.h"
#include "maze/maze_scene.h"
#include "maze/maze_templates.h"
#include "platform/core/engine.h"
#include "session/scene_names.h"

namespace kb::maze {

void register_module(Engine& engine) {
    art::register_art();
    register_templates(engine);
    SceneRegistry& scenes = engine.scenes();
    scenes.add_part(session::screens::kMazeClassic,
                    [](Engine& e) { build_maze_scene(e, MazeMode::classic); });
    scenes.add_part(session::screens::kMazeNew, [](Engine& e) { build_maze_scene(e, MazeMode::fresh); });
    scenes.add_part(session::screens::kMazeContinue, [](Engine& e) { build_maze_scene(e, MazeMode::conti); });
}

}  // namespace kb::maze

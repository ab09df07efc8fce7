#include "maze/maze_screen.h"

#include "maze/gameplay_manager.h"
#include "maze/maze_templates.h"
#include "platform/core/engine.h"
#include "kit/widgets.h"

namespace kb::maze {

void build_maze_screen(Engine& engine, GamePlay_manager& manager) {
    GameObject& canvas = kit::make_canvas(engine, "Default_Parent");
    (void)manager;
    engine.instantiate(path::joystick, &canvas);
    engine.instantiate(path::put_bomb, &canvas);

    // Keys press the very controls the pointer presses.
    kit::bind_keys(engine, {{"Up", "joystick_up"},
                                {"W", "joystick_up"},
                                {"Down", "joystick_down"},
                                {"S", "joystick_down"},
                                {"Left", "joystick_left"},
                                {"A", "joystick_left"},
                                {"Right", "joystick_right"},
                                {"D", "joystick_right"},
                                {"Space", "putBomb"},
                                {"Z", "putBomb"},
                                {"Escape", "go_setting"},
                                {"P", "go_setting"}});
}

}  // namespace kb::maze

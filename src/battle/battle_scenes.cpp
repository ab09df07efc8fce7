#include "battle/battle_scenes.h"

#include "battle/battle_widgets.h"
#include "battle/gameplay_multi.h"
#include "battle/multi_list_battle.h"
#include "battle/multi_list_level.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace kb::battle {

namespace {

/// The direction pad's pictures (0 up, 1 right, 2 down, 3 left, 4 the pad, 5 the bomb button).
constexpr const char* kPadSheet = "bomber_pad";

GameObject& make_default_parent(Engine& engine) {
    GameObject& canvas = engine.create_object(kDefaultParent);
    canvas.add_ui({}, {0.0f, 0.0f}).stretch = true;
    return canvas;
}

/// The match scene's own objects: the canvas, the bomb button, the joystick and the match manager. The
/// players' controllers attach their handlers to the named controls.
GamePlay_multi& build_match(Engine& engine) {
    // The field is 17 by 11 cells around (8, 5).
    engine.camera().position = {8.0f, 5.0f, -10.0f};
    engine.camera().rotation = 0.0f;
    engine.camera().background = {0.18f, 0.42f, 0.22f, 1.0f};
    GameObject& canvas = make_default_parent(engine);

    GameObject& bomb = engine.create_object("putBomb", &canvas);
    bomb.add_ui({}, {100.0f, 100.0f});
    bomb.add_sprite(kPadSheet, 5);
    bomb.add_button();

    GameObject& pad = engine.create_object("joystick", &canvas);
    pad.add_ui({}, {GamePlay_multi::kJoystickDesignSize, GamePlay_multi::kJoystickDesignSize});
    pad.add_sprite(kPadSheet, 4);
    struct Arrow {
        const char* name;
        Vec2 position;
        int icon;
    };
    for (const Arrow& a :
         {Arrow{"joystick_up", {0.0f, 70.0f}, 0}, Arrow{"joystick_right", {70.0f, 0.0f}, 1},
          Arrow{"joystick_down", {0.0f, -70.0f}, 2}, Arrow{"joystick_left", {-70.0f, 0.0f}, 3}}) {
        GameObject& b = engine.create_object(a.name, &pad);
        b.add_ui(a.position, {72.0f, 72.0f});
        b.add_sprite(kPadSheet, a.icon);
        b.add_button();
    }

    GamePlay_multi& manager = engine.create_object("GamePlay_multi").add<GamePlay_multi>();
    // Keys press the very controls the pointer presses.
    kit::bind_pad_keys(engine, "putBomb", "go_pause");
    return manager;
}

}  // namespace

void build_lobby_scene(Engine& engine) {
    make_default_parent(engine);
    engine.create_object("multi_list_battle").add<multi_list_battle>();
    kit::bind_keys(engine, {{"Escape", "go_home"}});
}

void build_level_list_scene(Engine& engine) {
    make_default_parent(engine);
    engine.create_object("multi_list_level").add<multi_list_level>();
    kit::bind_keys(engine, {{"Escape", "go_home"}});
}

void build_player1_match_scene(Engine& engine) {
    build_match(engine);
}

void build_player2_match_scene(Engine& engine) {
    build_match(engine).is_player_2 = true;
}

}  // namespace kb::battle

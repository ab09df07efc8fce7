#include "battle/battle_scenes.h"

#include "battle/arrow_above.h"
#include "battle/lobby/battle_widgets.h"
#include "battle/lobby/multi_list_battle.h"
#include "battle/lobby/multi_list_level.h"
#include "battle/match/gameplay_multi.h"
#include "battle/match/mirror_round/player_2_event.h"
#include "battle/match/mirror_round/player_2_gen_stone.h"
#include "battle/match/real_round/player_1_2_action.h"
#include "battle/match/real_round/player_1_action.h"
#include "battle/match/real_round/player_1_gen_stone.h"
#include "bomber/bomber_art.h"
#include "bomber/bomber_templates.h"
#include "kit/key_navigator.h"
#include "kit/pause_board.h"
#include "kit/touch_controls_view.h"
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
    pad.add_ui({}, {GamePlay_multi::h_joy_ini, GamePlay_multi::h_joy_ini});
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
    kit::bind_pad_keys(engine,
                       {"joystick_up", "joystick_down", "joystick_left", "joystick_right", "putBomb"});
    // The other device plays on: a focus loss silences the sound and leaves the match running.
    kit::bind_pause_keys(engine, "go_pause", "go_cancel", kit::OnFocusLoss::keep_running);
    kit::add_touch_controls_view(engine, {"joystick", "putBomb"});
    return manager;
}

/// The pad and the bomb button steer the scene's player: `T` is player 1's or player 2's controller. Keys
/// and gamepad buttons press these same controls.
template <class T>
void bind_pad(Engine& engine) {
    const bomber::pieces::PadHandlers steer = bomber::pieces::pad_handlers<T>();
    struct Control {
        const char* name;
        // Refers to a function held in `steer`, which therefore has to live until the loop has
        // finished.
        const std::function<void()>& press;
    };
    for (const Control& c : {Control{"joystick_up", steer.up}, Control{"joystick_down", steer.down},
                             Control{"joystick_left", steer.left}, Control{"joystick_right", steer.right}}) {
        // A control that is not found, or has no button, is skipped without any message, so a
        // misspelt name shows up only as an arrow that does nothing.
        if (GameObject* o = engine.find_any(c.name); o && o->button()) {
            o->button()->on_press = c.press;
            // All four arrows share one release handler, so the binding does not tell it which
            // arrow was let go.
            o->button()->on_release = steer.release;
        }
    }
    // Only the press is bound for the bomb; unlike the arrows, it gets no release handler from
    // here.
    if (GameObject* bomb = engine.find_any("putBomb"); bomb && bomb->button())
        bomb->button()->on_press = kit::instance_handler(&T::DatBomb);
}

/// A figure of this device: its picture, animator, contact body and the tag "player".
GameObject& own_figure(Engine& engine, std::string name, Vec3 at, std::string_view sheet, float scale,
                       std::string animation) {
    GameObject& o = engine.create_object(std::move(name));
    o.set_tag("player");
    o.local_position = at;
    o.local_scale = {scale, scale, 1.0f};
    SpriteRenderer& look = o.add_sprite(std::string(sheet), 0);
    // Dividing by the scale cancels the object's own scaling, so figures with different scales
    // come out equally large: at 6.3 the size is about 0.143, and 0.143 x 6.3 is 0.9 again; at 3.6
    // it is 0.25. A changed scale therefore leaves the visible size alone.
    look.size = {0.9f / scale, 0.9f / scale};
    look.order = bomber::art::order_bomber;
    o.add_animator(std::move(animation));
    o.add_body(BodyType::kinematic);
    // The same division keeps the contact box at 0.6 after scaling, smaller than the 0.9 picture
    // and than a cell of the field.
    o.add_box_collider({0.6f / scale, 0.6f / scale});
    return o;
}

/// The pointer that marks this device's player for the first seconds.
GameObject& pointer(Engine& engine) {
    GameObject& o = engine.create_object("arrow_above");
    SpriteRenderer& look = o.add_sprite(std::string(bomber::art::pad_sheet), 2);
    look.size = {0.8f, 0.8f};
    // One above the figures' order, so the pointer is not sorted level with the figure it marks.
    look.order = bomber::art::order_bomber + 1;
    return o;
}

}  // namespace

void build_lobby_scene(Engine& engine) {
    make_default_parent(engine);
    engine.create_object("multi_list_battle").add<multi_list_battle>();
    kit::KeyNavigator::of(engine).set_menu("go_1", "go_home");
}

void build_level_list_scene(Engine& engine) {
    make_default_parent(engine);
    engine.create_object("multi_list_level").add<multi_list_level>();
    kit::KeyNavigator::of(engine).set_menu("go_1", "go_home");
}

void build_player1_match_scene(Engine& engine) {
    build_match(engine);
    player_1_gen_stone& map = engine.create_object("player_1_gen_stone").add<player_1_gen_stone>();
    GameObject& own = own_figure(engine, "player_1", {1.0f, 1.0f, 0.0f}, "MainGame", 6.3f, "MainGame_95 (1)");
    own.add<player_1_action>();
    map.player_1 = &own;
    // Player 2's figure as this device shows it: its picture glides between reports.
    GameObject& other = engine.create_object("player_2");
    other.set_tag("player");
    other.local_position = {15.0f, 9.0f, 1.0f};
    GameObject& look = engine.create_object("look", &other);
    SpriteRenderer& picture = look.add_sprite(std::string(bomber::art::chara_sheet), 0);
    picture.size = {0.9f / 3.6f, 0.9f / 3.6f};
    picture.order = bomber::art::order_bomber;
    look.add_animator(std::string(bomber::art::anim_stand));
    other.add_body(BodyType::kinematic);
    other.add_box_collider({0.6f / 3.6f, 0.6f / 3.6f});
    other.add<player_1_2_action>();
    map.player_2 = &other;
    pointer(engine).add<arrow_above>().figure = &own;
    bind_pad<player_1_action>(engine);
}

void build_player2_match_scene(Engine& engine) {
    build_match(engine).is_player_2 = true;
    player_2_gen_stone& map = engine.create_object("player_2_gen_stone").add<player_2_gen_stone>();
    GameObject& own = own_figure(engine, "player_2", {15.0f, 9.0f, 0.0f}, bomber::art::chara_sheet, 3.6f,
                                 std::string(bomber::art::anim_stand));
    own.add<player_2_event>();
    map.figure = &own;
    pointer(engine).add<arrow_above_2>().figure = &own;
    bind_pad<player_2_event>(engine);
}

}  // namespace kb::battle

/*
 * Sets up the tank screen in one pass: backgrounds, tile groups, map builder, tank, then the touch
 * controls. Touches and keys share one path, since the keys are bound to the on-screen buttons by
 * name and those buttons call methods of the tank's player behaviour.
 */
#include "tank/bando_play_scene.h"

#include "kit/pause_board.h"
#include "kit/ui_art.h"
#include "kit/touch_controls_view.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "tank/gen_stone.h"
#include "tank/player.h"
#include "tank/tank_art.h"

namespace kb::tank {

namespace {

GameObject& pad_button(Engine& e, GameObject& canvas, const char* name, int picture,
                       void (player::*press)()) {
    GameObject& b = e.create_object(name, &canvas);
    b.add_ui();
    b.add_sprite("ui", picture);
    Button& button = b.add_button();
    // Only the method is given, not a tank, so the buttons hold no pointer to the player object.
    button.on_press = kit::instance_handler(press);
    // Lifting the finger anywhere ends the press, also after it slid off the button.
    button.on_release = kit::instance_handler(&player::release_all);
    return b;
}

}  // namespace

void build_bando_play(Engine& e) {
    GameObject& backdrop = e.create_object("background_all");
    backdrop.add_sprite("background_all").size = {1.0f, 1.0f};
    backdrop.local_position = Vec3{13.0f, 13.0f, 10.0f};
    GameObject& field = e.create_object("background_game");
    // A 26 x 26 picture centred on (13, 13) covers 0 to 26 on both axes. Its z of 5 puts it in
    // front of the backdrop at 10 and behind the tank at 0.
    field.add_sprite("background_game").size = {26.0f, 26.0f};
    field.local_position = Vec3{13.0f, 13.0f, 5.0f};

    for (const char* group : {"group_stone", "group_grass", "group_snow", "group_river", "group_brick",
                              "group_castle", "group_enemy", "group_enemy_bullet"}) {
        e.create_object(group);
    }

    e.create_object("gen_stone").add<gen_stone>();

    GameObject& tank = e.create_object("player");
    tank.set_tag("player");
    // The tank is 2 x 2, so from this centre it covers x 8 to 10 and y 0 to 2, standing on the
    // field's lower edge.
    tank.local_position = Vec3{9.0f, 1.0f, 0.0f};
    tank.add_sprite("tank_sprite_1", 0).size = {2.0f, 2.0f};
    tank.add_box_collider({2.0f, 2.0f});
    // A kinematic body is moved by code and is not pushed by collisions.
    tank.add_body(BodyType::kinematic);
    tank.add<player>();

    GameObject& canvas = e.create_object("Default_Group");
    UiRect& rect = canvas.add_ui({0.0f, 0.0f}, {0.0f, 0.0f});
    rect.stretch = true;
    pad_button(e, canvas, "press_Left", kit::ui_art::arrow_left, &player::press_Left);
    pad_button(e, canvas, "press_Right", kit::ui_art::arrow_right, &player::press_Right);
    pad_button(e, canvas, "press_Up", kit::ui_art::arrow_up, &player::press_UP);
    pad_button(e, canvas, "press_Down", kit::ui_art::arrow_down, &player::press_Down);

    // The picture first, so the larger transparent fire button above it takes the touches.
    GameObject& shown = e.create_object("shoot_display", &canvas);
    shown.add_ui();
    shown.add_sprite("ui", kit::ui_art::fire);
    GameObject& fire = e.create_object("shoot", &canvas);
    fire.add_ui();
    fire.add_sprite("ui", kit::ui_art::fire).color = Color{1.0f, 1.0f, 1.0f, 0.0f};
    Button& fire_button = fire.add_button();
    fire_button.on_press = kit::instance_handler(&player::press_shooting);
    // Fire has a release method of its own, so lifting that finger does not call release_all as
    // the pad buttons do.
    fire_button.on_release = kit::instance_handler(&player::release_shooting);

    // The directions go up, down, left, right here, but left, right, up, down in the next call.
    kit::bind_pad_keys(e, {"press_Up", "press_Down", "press_Left", "press_Right", "shoot"});
    kit::add_touch_controls_view(
        e, {"press_Left", "press_Right", "press_Up", "press_Down", "shoot", "shoot_display"});
    kit::bind_pause_keys(e, "go_pause", "go_conti_play");
}

}  // namespace kb::tank

#include "bomber/bomber_scene.h"

#include "bomber/bomber_art.h"
#include "bomber/bomber_gen_stone.h"
#include "bomber/bomber_play_new.h"
#include "bomber/bomber_templates.h"
#include "bomber/gameplay_manager_bomb_new.h"
#include "kit/pause_board.h"
#include "kit/touch_controls_view.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"

namespace kb::bomber {

void build_bomber_scene(Engine& engine) {
    // The field is 17 by 11 cells around (8, 5); the view sits half a cell higher so the top bar clears the
    // stone ring.
    engine.camera().position = {8.0f, 5.5f, -10.0f};
    engine.camera().background = {static_cast<float>((art::floor_rgb >> 16) & 0xff) / 255.0f,
                                  static_cast<float>((art::floor_rgb >> 8) & 0xff) / 255.0f,
                                  static_cast<float>(art::floor_rgb & 0xff) / 255.0f, 1.0f};

    GameObject& canvas = engine.create_object("Default_Parent");
    canvas.add_ui({}, {0.0f, 0.0f}).stretch = true;
    engine.create_object("group_brick");

    // The manager starts first so the stored power-ups are raised to their floors before the bomber reads
    // them.
    engine.create_object("GamePlay_manager_bomb_new").add<GamePlay_manager_bomb_new>();

    GameObject& gen_object = engine.create_object("gen_stone");
    bomber_gen_stone& gen = gen_object.add<bomber_gen_stone>();
    gen.stone = std::string(path::stone);
    gen.brick_off = std::string(path::brick_off);
    set_enemy_templates(gen, path::enemy);

    GameObject& bomber = engine.create_object("player");
    bomber.set_tag("player");
    bomber.local_position = {1.0f, 1.0f, 0.0f};
    SpriteRenderer& look = bomber.add_sprite(std::string(art::chara_sheet), art::invincible_sprite);
    look.size = {0.9f / 3.6f, 0.9f / 3.6f};
    look.order = art::order_bomber;
    bomber.add_animator(std::string(art::anim_stand));
    bomber.add_body(BodyType::kinematic);
    bomber.add_box_collider({0.6f / 3.6f, 0.6f / 3.6f});
    bomber_play_new& player = bomber.add<bomber_play_new>();
    player.bomb_ani = std::string(path::bomb);
    player.dat_bom_sound = std::string(art::sound_put_bomb);
    player.boom_sound = std::string(art::sound_boom);

    engine.instantiate(path::joystick, &canvas);
    engine.instantiate(path::put_bomb, &canvas);

    // Keys press the very controls the pointer presses.
    kit::bind_pad_keys(engine,
                       {"joystick_up", "joystick_down", "joystick_left", "joystick_right", "putBomb"});
    kit::bind_pause_keys(engine, "go_setting", "go_continue");
    kit::add_touch_controls_view(engine, {"joystick", "putBomb"});
}

}  // namespace kb::bomber

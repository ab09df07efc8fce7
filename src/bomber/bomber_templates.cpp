/*
 * Turns resource paths into scene objects: each template is a function stored under a path, and
 * instantiating that path runs it to build the object. Scripts receive the paths of what they
 * later spawn, as a bomb gets those of its flame parts, so templates refer to each other by text
 * and their order of registration among themselves does not matter. register_templates must run
 * before a scene asks for one of these paths. The builders in pieces do the shared work and leave
 * the position of a tile, flame or effect to whoever creates it.
 */
#include "bomber/bomber_templates.h"

#include <cmath>
#include <string>

#include "bomber/bomb_enemy.h"
#include "bomber/bomb_explotion.h"
#include "bomber/bomber_art.h"
#include "bomber/bomber_brick.h"
#include "bomber/bomber_enemy_move.h"
#include "bomber/bomber_play_new.h"
#include "bomber/tile_names.h"
#include "kit/board.h"
#include "kit/canvas_templates.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"

namespace kb::bomber {

namespace pieces {

// Sprite size is multiplied by the object's scale, so dividing by it keeps the size in world
// units: a brick of scale 6 gets 1 / 6, which shows as one full cell. The scale must not be 0 and
// must match the object's local_scale.
void picture(GameObject& o, std::string_view sheet, int index, float scale, float cells, int order) {
    SpriteRenderer& s = o.add_sprite(std::string(sheet), index);
    s.size = {cells / scale, cells / scale};
    s.order = order;
}

GameObject& tile_object(Engine& e, std::string_view name, std::string_view sheet, int index, float scale) {
    GameObject& o = e.create_object(std::string(name));
    o.local_scale = {scale, scale, 1.0f};
    // Without a sheet no sprite is added, but the collider below still is, which gives an unseen
    // tile that takes up its cell.
    if (!sheet.empty())
        picture(o, sheet, index, scale, 1.0f, art::order_tile);
    // One full cell: neighbours' shapes only touch, which is no contact.
    o.add_box_collider({1.0f / scale, 1.0f / scale});
    return o;
}

GameObject& flame(Engine& e, std::string_view name, std::string_view sheet, int index,
                  std::string_view animation) {
    GameObject& o = e.create_object(std::string(name));
    o.set_tag("explo");
    picture(o, sheet, index, 1.0f, 1.0f, art::order_flame);
    o.add_animator(std::string(animation));
    o.add_body(BodyType::kinematic);
    // At 0.9 the shape ends 0.05 short of each edge of its cell, so a flame touches what shares
    // its cell and not the tiles next to it.
    o.add_box_collider({0.9f, 0.9f});
    e.destroy(o, 0.5f);
    return o;
}

// Unlike flame, this sets no removal time; whoever creates a copy has to destroy it.
GameObject& effect(Engine& e, std::string_view name, int index, std::string_view animation) {
    GameObject& o = e.create_object(std::string(name));
    picture(o, art::flame_sheet, index, 1.0f, 1.0f, art::order_flame);
    o.add_animator(std::string(animation));
    return o;
}

GameObject& direction_pad(Engine& e, const PadHandlers& handlers) {
    GameObject& pad = e.create_object("joystick");
    pad.add_ui({}, {212.0f, 212.0f});
    pad.add_sprite(std::string(art::pad_sheet), 4);
    struct Control {
        const char* name;
        Vec2 position;
        int icon;
        const std::function<void()>* press;
    };
    // Pictures 0 to 3 run clockwise from up. A control centred 70 from the middle with half its 72
    // px reaches 70 + 36 = 106, the edge of the 212 px pad, so change these sizes together.
    const Control controls[] = {{"joystick_up", {0.0f, 70.0f}, 0, &handlers.up},
                                {"joystick_right", {70.0f, 0.0f}, 1, &handlers.right},
                                {"joystick_down", {0.0f, -70.0f}, 2, &handlers.down},
                                {"joystick_left", {-70.0f, 0.0f}, 3, &handlers.left}};
    for (const Control& c : controls) {
        // Its press walks; its release is the pad's release test.
        GameObject& b = e.create_object(c.name, &pad);
        b.add_ui(c.position, {72.0f, 72.0f});
        b.add_sprite(std::string(art::pad_sheet), c.icon);
        Button& button = b.add_button();
        button.on_press = *c.press;
        button.on_release = handlers.release;
    }
    return pad;
}

GameObject& bomb_button(Engine& e, std::function<void()> pressed) {
    GameObject& o = e.create_object("putBomb");
    o.add_ui({}, {100.0f, 100.0f});
    o.add_sprite(std::string(art::pad_sheet), 5);
    o.add_button().on_press = std::move(pressed);
    return o;
}

}  // namespace pieces

namespace {

using pieces::picture;
using pieces::tile_object;

// Uses the object's name as the animation's name too, so renaming a flame here also changes what
// it plays.
GameObject& flame(Engine& e, std::string_view name, int index) {
    return pieces::flame(e, name, art::flame_sheet, index, name);
}

}  // namespace

void register_templates(Engine& engine) {
    TemplateRegistry& t = engine.templates();

    t.add(std::string(path::brick), [](Engine& e) -> GameObject& {
        GameObject& o = tile_object(e, tile::brick, art::main_sheet, art::brick_sprite, 6.0f);
        o.add<bomber_brick>().brick_anim = std::string(path::brick_crumble);
        return o;
    });
    t.add(std::string(path::stone), [](Engine& e) -> GameObject& {
        return tile_object(e, tile::stone, art::main_sheet, art::stone_sprite, 6.0f);
    });
    t.add(std::string(path::brick_off), [](Engine& e) -> GameObject& {
        // Invisible: it only marks a bomb's cell as solid while shown.
        return tile_object(e, tile::empty, {}, 0, 1.0f);
    });
    for (int k = 0; k < 5; ++k) {
        // k is captured by value because the builder can run after the loop has ended.
        t.add(std::string(path::enemy[k]), [k](Engine& e) -> GameObject& {
            GameObject& o = e.create_object(std::string(object_name::enemy[k]));
            o.set_tag("enemy");
            o.local_scale = {3.0f, 3.0f, 1.0f};
            picture(o, art::enemy_sheet, k, 3.0f, 0.9f, art::order_enemy);
            o.add_animator("bomber_enemy_" + std::to_string(k));
            o.add_body(BodyType::kinematic);
            o.add_box_collider({0.6f / 3.0f, 0.6f / 3.0f});
            o.add<bomber_enemy_move>().die_ani = std::string(path::enemy_die);
            return o;
        });
    }
    t.add(std::string(path::bomb), [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("bomb");
        o.add_box_collider({0.8f, 0.8f});
        bomb_explotion& b = o.add<bomb_explotion>();
        b.giua_anim = std::string(path::flame_middle);
        b.ngang_anim = std::string(path::flame_segment);
        b.ngon_anim = std::string(path::flame_tip);
        b.add_anim = std::string(path::flame_effect);
        // The bomb stands at depth 1 (behind the tiles); its picture is brought to the tiles' depth.
        GameObject& look = e.create_object("bomb_sprite", &o);
        look.local_position = {0.0f, 0.0f, -1.0f};
        picture(look, art::main_sheet, art::bomb_sprite, 1.0f, 0.9f, art::order_bomb);
        look.add_animator("bomb");
        return o;
    });
    t.add(std::string(path::flame_middle),
          [](Engine& e) -> GameObject& { return flame(e, "explo_giua", 0); });
    t.add(std::string(path::flame_segment),
          [](Engine& e) -> GameObject& { return flame(e, "explo_ngang", 1); });
    t.add(std::string(path::flame_tip), [](Engine& e) -> GameObject& { return flame(e, "explo_ngon", 2); });
    // Built as a flame as well, so it carries the tag and collider and goes after half a second
    // like the other three.
    t.add(std::string(path::flame_effect), [](Engine& e) -> GameObject& { return flame(e, "explo_add", 3); });
    t.add(std::string(path::brick_crumble),
          [](Engine& e) -> GameObject& { return pieces::effect(e, "brick_anim", 4, "brick_anim"); });
    t.add(std::string(path::enemy_die),
          [](Engine& e) -> GameObject& { return pieces::effect(e, "enemy_die", 5, "enemy_die"); });
    t.add(std::string(path::bomb_enemy), [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("bomb_enemy");
        o.add<bomb_enemy>().giua_anim = std::string(path::flame_middle);
        return o;
    });

    t.add(std::string(path::put_bomb), [](Engine& e) -> GameObject& {
        // The handler is bound to the class's current instance, not to a given object, so the
        // button can be built without a bomber at hand.
        return pieces::bomb_button(e, kit::instance_handler(&bomber_play_new::DatBomb));
    });
    t.add(std::string(path::joystick), [](Engine& e) -> GameObject& {
        return pieces::direction_pad(e, pieces::pad_handlers<bomber_play_new>());
    });

    // Supplies the templates behind path::icon_button, button, label and board, which are only
    // other names for the kit's paths.
    kit::register_canvas_templates(engine);
}

}  // namespace kb::bomber

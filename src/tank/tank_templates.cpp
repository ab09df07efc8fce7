/*
 * Builds the tank game's objects in code and registers each builder under a resource path. Small
 * helpers cover the shapes that repeat, and `register_templates` ties them to paths, pictures and
 * behaviours. Of the field objects, just the enemy and the shells get a body, a kinematic one; the
 * tiles and the award have a collider at most.
 */
#include "tank/tank_templates.h"

#include "kit/canvas_templates.h"
#include "kit/ui_art.h"
#include "platform/core/engine.h"
#include "tank/award.h"
#include "tank/boom.h"
#include "tank/bullet.h"
#include "tank/bullet_enemy.h"
#include "tank/enemy.h"
#include "tank/tank_art.h"

namespace kb::tank {

namespace {

/// The tank sheet; its pictures are `art::tank`.
constexpr const char* kSheet = "tank_sprite_1";

/// A 1 by 1 quarter tile (brick, stone, grass): the size the push-back distance 1.5 assumes.
GameObject& quarter(Engine& e, const char* name, int picture) {
    GameObject& o = e.create_object(name);
    o.add_sprite(kSheet, picture).size = {1.0f, 1.0f};
    o.add_box_collider({1.0f, 1.0f});
    return o;
}

/// A 2 by 2 tile (snow, river, eagle); `solid` gives it a collider.
GameObject& whole_tile(Engine& e, const char* name, int picture, bool solid) {
    GameObject& o = e.create_object(name);
    o.add_sprite(kSheet, picture).size = {2.0f, 2.0f};
    if (solid)
        o.add_box_collider({2.0f, 2.0f});
    return o;
}

// Both sides' shells share this builder and differ in name, picture and the behaviour passed as
// `Shell`.
template <class Shell>
GameObject& shell(Engine& e, const char* name, int picture) {
    GameObject& o = e.create_object(name);
    o.add_sprite(kSheet, picture).size = {1.0f, 1.0f};
    // The collider is half the picture's width and height, so a shell touches things with its
    // middle, not with the edge of its picture.
    o.add_box_collider({0.5f, 0.5f});
    o.add_body(BodyType::kinematic);
    o.add<Shell>();
    return o;
}

// A negative `picture` means no sprite at all, and `transparent` then has no effect. A transparent
// piece does own a sprite, with zero alpha, which a caller can later give a picture and colour, as
// `TankScreen::counter` does. Each piece gets an empty label, so text can be set on it afterwards.
GameObject& canvas_piece(Engine& e, const char* name, int picture, bool transparent, bool button) {
    GameObject& o = e.create_object(name);
    o.add_ui();
    if (picture >= 0) {
        SpriteRenderer& sr = o.add_sprite("ui", picture);
        if (transparent)
            sr.color = Color{1.0f, 1.0f, 1.0f, 0.0f};
    }
    if (button)
        o.add_button();
    o.add_text("", 24);
    return o;
}

}  // namespace

void register_templates(Engine& engine) {
    TemplateRegistry& t = engine.templates();
    // The builders capture nothing and receive the engine as a parameter, so they hold no
    // reference to this function's locals. The path and the object's name can differ:
    // "Prefabs/brick_stone" makes an object named "stone".
    t.add("Prefabs/brick", [](Engine& e) -> GameObject& { return quarter(e, "brick", art::brick_quarter); });
    t.add("Prefabs/brick_stone",
          [](Engine& e) -> GameObject& { return quarter(e, "stone", art::stone_quarter); });
    t.add("Prefabs/brick_grass",
          [](Engine& e) -> GameObject& { return quarter(e, "grass", art::grass_quarter); });
    // Snow has no effect on anything, so it needs no collider; the shield and boat pictures copy it.
    t.add("Prefabs/brick_snow",
          [](Engine& e) -> GameObject& { return whole_tile(e, "snow", art::snow, false); });
    t.add("Prefabs/brick_river", [](Engine& e) -> GameObject& {
        GameObject& o = whole_tile(e, "river", art::river, true);
        o.add_animator("river_flow");
        return o;
    });
    t.add("Prefabs/brick_eagle",
          [](Engine& e) -> GameObject& { return whole_tile(e, "eagle", art::eagle, true); });
    t.add("Prefabs/enemy", [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("enemy");
        o.set_tag("enemy");
        // The enemy starts on the first arrival picture, but its collider has the full tank size
        // from the start.
        o.add_sprite(kSheet, art::arrival_first).size = {2.0f, 2.0f};
        o.add_box_collider({2.0f, 2.0f});
        o.add_body(BodyType::kinematic);
        o.add<enemy>();
        return o;
    });
    t.add("Prefabs/bullet",
          [](Engine& e) -> GameObject& { return shell<bullet>(e, "bullet", art::player_shell); });
    t.add("Prefabs/bullet_enemy",
          [](Engine& e) -> GameObject& { return shell<bullet_enemy>(e, "bullet_enemy", art::enemy_shell); });
    t.add("Prefabs/award", [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("award");
        // The award's pictures come from a sheet of their own, not from `kSheet`.
        o.add_sprite("tank_sprite_element", 0).size = {2.0f, 2.0f};
        o.add_box_collider({2.0f, 2.0f});
        o.add<award>();
        return o;
    });
    t.add("Prefabs/boom", [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("boom");
        // An explosion has no collider, so it is a picture with a behaviour and cannot be hit.
        o.add_sprite(kSheet, art::spark).size = {2.0f, 2.0f};
        o.add<boom>();
        return o;
    });

    // The canvas paths are shared with other screens, so they go through `add_once`, unlike the
    // tank's own templates above. `TankScreen::corner_button` builds from this one.
    t.add_once("Prefabs/btn", [](Engine& e) -> GameObject& {
        return canvas_piece(e, "btn", kit::ui_art::button_blue, false, true);
    });
    // The kit's text element "Prefabs/btn_bg" takes no press meant for what lies under it as a wide
    // title; the boards give their copies a backdrop.
    kit::register_canvas_templates(engine);
    t.add_once("Prefabs/btn_no_bg",
               [](Engine& e) -> GameObject& { return canvas_piece(e, "btn_no_bg", -1, false, false); });
    // Unlike "Prefabs/btn_no_bg", this piece has a sprite, though an invisible one; code that sets
    // a picture on its copy depends on that.
    t.add_once("Prefabs/btn_empty", [](Engine& e) -> GameObject& {
        return canvas_piece(e, "btn_empty", kit::ui_art::white, true, false);
    });
}

}  // namespace kb::tank

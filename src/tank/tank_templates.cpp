#include "tank/tank_templates.h"

#include "platform/core/engine.h"
#include "tank/award.h"
#include "tank/boom.h"
#include "tank/bullet.h"
#include "tank/bullet_enemy.h"
#include "tank/enemy.h"

namespace kb::tank {

namespace {

constexpr const char* kSheet = "tank_sprite_1";

// Pictures of "tank_sprite_1" that the templates start with.
constexpr int kPlayerShell = 4;
constexpr int kEnemyShell = 8;
constexpr int kArrivalFlash = 10;
constexpr int kSnow = 15;
constexpr int kRiver = 16;
constexpr int kBrickQuarter = 18;
constexpr int kStoneQuarter = 19;
constexpr int kGrassQuarter = 20;
constexpr int kSpark = 27;
constexpr int kEagle = 34;

// Pictures of the shared "ui" sheet.
constexpr int kUiButton = 0;
constexpr int kUiWhite = 29;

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

template <class Shell>
GameObject& shell(Engine& e, const char* name, int picture) {
    GameObject& o = e.create_object(name);
    o.add_sprite(kSheet, picture).size = {1.0f, 1.0f};
    o.add_box_collider({0.5f, 0.5f});
    o.add_body(BodyType::kinematic);
    o.add<Shell>();
    return o;
}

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

void add_once(Engine& e, const char* path, TemplateRegistry::Factory factory) {
    if (!e.templates().has(path))
        e.templates().add(path, std::move(factory));
}

}  // namespace

void register_templates(Engine& engine) {
    TemplateRegistry& t = engine.templates();
    t.add("Prefabs/brick", [](Engine& e) -> GameObject& { return quarter(e, "brick", kBrickQuarter); });
    t.add("Prefabs/brick_stone", [](Engine& e) -> GameObject& { return quarter(e, "stone", kStoneQuarter); });
    t.add("Prefabs/brick_grass", [](Engine& e) -> GameObject& { return quarter(e, "grass", kGrassQuarter); });
    // Snow has no effect on anything, so it needs no collider; the shield and boat pictures copy it.
    t.add("Prefabs/brick_snow", [](Engine& e) -> GameObject& { return whole_tile(e, "snow", kSnow, false); });
    t.add("Prefabs/brick_river", [](Engine& e) -> GameObject& {
        GameObject& o = whole_tile(e, "river", kRiver, true);
        o.add_animator("river_flow");
        return o;
    });
    t.add("Prefabs/brick_eagle",
          [](Engine& e) -> GameObject& { return whole_tile(e, "eagle", kEagle, true); });
    t.add("Prefabs/enemy", [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("enemy");
        o.set_tag("enemy");
        o.add_sprite(kSheet, kArrivalFlash).size = {2.0f, 2.0f};
        o.add_box_collider({2.0f, 2.0f});
        o.add_body(BodyType::kinematic);
        o.add<enemy>();
        return o;
    });
    t.add("Prefabs/bullet",
          [](Engine& e) -> GameObject& { return shell<bullet>(e, "bullet", kPlayerShell); });
    t.add("Prefabs/bullet_enemy",
          [](Engine& e) -> GameObject& { return shell<bullet_enemy>(e, "bullet_enemy", kEnemyShell); });
    t.add("Prefabs/award", [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("award");
        o.add_sprite("tank_sprite_element", 0).size = {2.0f, 2.0f};
        o.add_box_collider({2.0f, 2.0f});
        o.add<award>();
        return o;
    });
    t.add("Prefabs/boom", [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("boom");
        o.add_sprite(kSheet, kSpark).size = {2.0f, 2.0f};
        o.add<boom>();
        return o;
    });

    add_once(engine, "Prefabs/btn",
             [](Engine& e) -> GameObject& { return canvas_piece(e, "btn", kUiButton, false, true); });
    // A text element without a picture, so that as a wide title it takes no press meant for what lies
    // under it; the boards give their copies a backdrop.
    add_once(engine, "Prefabs/btn_bg",
             [](Engine& e) -> GameObject& { return canvas_piece(e, "btn_bg", -1, false, false); });
    add_once(engine, "Prefabs/btn_no_bg",
             [](Engine& e) -> GameObject& { return canvas_piece(e, "btn_no_bg", -1, false, false); });
    add_once(engine, "Prefabs/btn_empty",
             [](Engine& e) -> GameObject& { return canvas_piece(e, "btn_empty", kUiWhite, true, false); });
}

}  // namespace kb::tank

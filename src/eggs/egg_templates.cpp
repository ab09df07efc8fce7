/*
 * Registers the builders from which the egg games make their objects by name: tiles, launchers,
 * the next-egg display, the pop burst and the falling egg. Most start from the same egg picture in
 * colour 0 and are repainted after they are created. EggShooter asks for the burst and the falling
 * egg by these exact names.
 */
#include "eggs/egg_templates.h"

#include "eggs/ball_fall_destroy.h"
#include "eggs/egg_break.h"
#include "eggs/shooting_bando.h"
#include "eggs/shooting_egg.h"
#include "platform/core/engine.h"

namespace kb::eggs {

namespace {

GameObject& egg_picture(Engine& engine, const char* name) {
    GameObject& o = engine.create_object(name);
    SpriteRenderer& s = o.add_sprite("eggs_resource", 0);
    s.size = {kEggDrawSize, kEggDrawSize};
    return o;
}

template <class Shooter>
GameObject& shooter(Engine& engine) {
    GameObject& o = egg_picture(engine, "0");
    o.sprite()->order = 2;
    o.add_circle_collider(kEggRadius);
    // The body is added before the script, so EggShooter::awake finds one and adds no second.
    Body& body = o.add_body(BodyType::dynamic);
    body.gravity_scale = 0.0f;
    o.add<Shooter>();
    return o;
}

}  // namespace

void register_templates(Engine& engine) {
    TemplateRegistry& t = engine.templates();
    t.add("Prefabs/egg_tile", [](Engine& e) -> GameObject& {
        GameObject& o = egg_picture(e, "0");
        // The shooter lands only on contacts tagged "ball" or "top_bar"; without this tag a shot
        // would not stop at the tile.
        o.set_tag("ball");
        o.add_circle_collider(kEggRadius);
        return o;
    });
    t.add("Prefabs/egg_shooter", [](Engine& e) -> GameObject& { return shooter<shooting_egg>(e); });
    t.add("Prefabs/egg_shooter_bando", [](Engine& e) -> GameObject& { return shooter<shooting_bando>(e); });
    t.add("Prefabs/egg_next", [](Engine& e) -> GameObject& { return egg_picture(e, "0"); });
    t.add("Prefabs/egg_boom", [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("ball_boom");
        // Larger than the egg, so the burst reads at a glance.
        SpriteRenderer& s = o.add_sprite("egg_pop", 0);
        s.size = {kEggDrawSize * 2.4f, kEggDrawSize * 2.4f};
        s.order = 3;
        o.add_animator("egg_pop");
        o.add<eggBreak>();
        return o;
    });
    t.add("Prefabs/egg_fall", [](Engine& e) -> GameObject& {
        GameObject& o = egg_picture(e, "ball_fall");
        o.sprite()->order = 1;
        // Unlike the launcher, this egg is left to physics, and gravity pulls it down from where
        // its tile was.
        Body& body = o.add_body(BodyType::dynamic);
        body.gravity_scale = 1.0f;
        o.add<ball_fall_destroy>();
        return o;
    });
}

}  // namespace kb::eggs

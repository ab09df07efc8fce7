/*
 * Registers a factory under each maze path, so that instantiating a path builds a new object with
 * its sprite, collider and behaviour. Common shapes come from the bomber's pieces, and the maze
 * adds its own pictures, animations and scripts. Bricks, enemies and the companion's bomb hold
 * only paths to bomber effects. The pad and bomb button call the `controls` functions, so they
 * need no reference to a player.
 */
#include "maze/maze_templates.h"

#include <string>

#include "bomber/bomber_art.h"
#include "bomber/bomber_templates.h"
#include "bomber/tile_names.h"
#include "maze/bomb_explotion_new.h"
#include "maze/bomb_explotion_team.h"
#include "maze/brick_manager.h"
#include "maze/enemy_move.h"
#include "maze/maze_art.h"
#include "maze/maze_controls.h"
#include "platform/core/engine.h"

namespace kb::maze {

namespace {

using bomber::Dir;
namespace pieces = bomber::pieces;
namespace bart = bomber::art;

/// A bomb-like object at depth 1 (behind the tiles) whose picture is brought to the tiles' depth.
GameObject& bomb_like(Engine& e, std::string name, int picture, std::string_view animation, Color tint) {
    GameObject& o = e.create_object(std::move(name));
    GameObject& look = e.create_object("bomb_sprite", &o);
    // The offset cancels the parent's depth: an object placed at z 1, as DatBomb does, shows its
    // picture at z 0. The collider is added to the parent and so stays at depth 1.
    look.local_position = {0.0f, 0.0f, -1.0f};
    pieces::picture(look, bart::main_sheet, picture, 1.0f, 0.9f, bart::order_bomb);
    look.sprite()->color = tint;
    look.add_animator(std::string(animation));
    return o;
}

}  // namespace

void register_templates(Engine& engine) {
    TemplateRegistry& t = engine.templates();

    t.add(std::string(path::stone), [](Engine& e) -> GameObject& {
        return pieces::tile_object(e, bomber::tile::stone, art::block_stone, art::trail_wall_picture, 6.0f);
    });
    t.add(std::string(path::brick), [](Engine& e) -> GameObject& {
        GameObject& o = pieces::tile_object(e, bomber::tile::brick, art::block_fruit, 0, 6.0f);
        o.add<brick_manager>().brick_anim = std::string(bomber::path::brick_crumble);
        return o;
    });
    t.add(std::string(path::brick_off), [](Engine& e) -> GameObject& {
        // No picture: a bomb's cell shows only its bomb; a trail wall takes its own picture.
        return pieces::tile_object(e, bomber::tile::empty, {}, 0, 6.0f);
    });
    // `k` is captured by value because the factories run long after this loop has ended.
    for (int k = 0; k < 5; ++k) {
        t.add(std::string(path::enemy[k]), [k](Engine& e) -> GameObject& {
            GameObject& o = e.create_object(std::string(object_name::enemy[k]));
            o.set_tag("enemy");
            o.local_scale = {4.0f, 4.0f, 1.0f};
            // Kinds 0 to 4 start on pictures 18, 20, 22, 24 and 26.
            SpriteRenderer& look = o.add_sprite(std::string(bart::chara_sheet), 18 + 2 * k);
            look.order = bart::order_enemy;
            // The kind goes in as a digit character, so kind 3 passes '3', the same digit that its
            // object name "enemy3_maze" carries.
            o.add_animator(std::string(art::enemy_animation(1, static_cast<char>('0' + k))));
            o.add_body(BodyType::kinematic);
            // Collider sizes are scaled with the object: 0.15 times the scale of 4 gives a box 0.6
            // of a cell wide, narrow enough to pass along a corridor of one cell.
            o.add_box_collider({0.6f / 4.0f, 0.6f / 4.0f});
            o.add<enemy_move>().die_ani = std::string(bomber::path::enemy_die);
            return o;
        });
    }
    // The pale blue tint tells the companion's bomb from the player's. The script gets the
    // bomber's flame paths for middle, segment, tip and effect.
    t.add(std::string(path::bomb_team), [](Engine& e) -> GameObject& {
        GameObject& o = bomb_like(e, "bomb_team", bart::bomb_sprite, "bomb", Color{0.7f, 0.85f, 1.0f, 1.0f});
        o.add_box_collider({0.8f, 0.8f});
        bomb_explotion_team& b = o.add<bomb_explotion_team>();
        b.giua_anim = std::string(bomber::path::flame_middle);
        b.ngang_anim = std::string(bomber::path::flame_segment);
        b.ngon_anim = std::string(bomber::path::flame_tip);
        b.add_anim = std::string(bomber::path::flame_effect);
        return o;
    });
    // A white tint leaves the picture's own colours unchanged.
    t.add(std::string(path::trail_marker), [](Engine& e) -> GameObject& {
        GameObject& o = bomb_like(e, "trail_marker", bart::tiles::trail_marker_first, art::marker_animation,
                                  Color{1.0f, 1.0f, 1.0f, 1.0f});
        o.add_box_collider({0.5f, 0.5f});
        o.add<bomb_explotion_new>();
        return o;
    });
    t.add(std::string(path::loop_blast), [](Engine& e) -> GameObject& {
        return pieces::flame(e, "boom_new", bart::main_sheet, bart::tiles::maze_blast_first,
                             art::loop_blast_animation);
    });
    // The order of the handlers matters: up, right, down, left, then release, which carries no
    // direction.
    t.add(std::string(path::joystick), [](Engine& e) -> GameObject& {
        return pieces::direction_pad(e,
                                     {[] { controls::press(Dir::up); }, [] { controls::press(Dir::right); },
                                      [] { controls::press(Dir::down); }, [] { controls::press(Dir::left); },
                                      [] { controls::release(); }});
    });
    t.add(std::string(path::put_bomb),
          [](Engine& e) -> GameObject& { return pieces::bomb_button(e, [] { controls::bomb(); }); });
}

}  // namespace kb::maze

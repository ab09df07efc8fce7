/*
 * Fills the engine's template registry with builders for what the match puts on the field: cells,
 * enemies, bombs, flame pieces and short effects. Each entry ties a path to a lambda that creates
 * an object in the engine it is given and returns it by reference. Bricks, enemies and bombs come
 * in two forms, one for player 1's device and one for player 2's. Bombs refer to their flame
 * pieces by path, so those strings must agree with the keys registered further down.
 */
#include "battle/battle_templates.h"

#include <string>

#include "battle/arrow_above.h"
#include "battle/match/battle_paths.h"
#include "battle/match/mirror_round/player_2_bomb.h"
#include "battle/match/mirror_round/player_2_enemy_move.h"
#include "battle/match/real_round/player_1_bomb.h"
#include "battle/match/real_round/player_1_brick.h"
#include "battle/match/real_round/player_1_enemy.h"
#include "bomber/bomber_art.h"
#include "bomber/bomber_templates.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"

namespace kb::battle {

namespace art = bomber::art;

namespace {

using bomber::pieces::picture;

/// A cell at scale 6 with a one-cell collider, showing `sprite` of the main sheet (none below 0).
GameObject& cell(Engine& e, std::string_view name, int sprite) {
    // A negative sprite number is passed on unchanged; the empty sheet name beside it is what
    // stands for "no picture".
    return bomber::pieces::tile_object(e, name, sprite >= 0 ? art::main_sheet : std::string_view(), sprite,
                                       6.0f);
}

/// A figure whose picture is a child "look" (so the picture can glide while the object jumps).
GameObject& remote_figure(Engine& e, std::string name, std::string_view sheet, int sprite, float scale,
                          std::string animation, int order) {
    // The root carries the scale, and the child carries sprite and animator. Callers put tag, body
    // and collider on the returned root, so contacts follow the object's own position even while
    // the picture is still gliding towards it.
    GameObject& o = e.create_object(std::move(name));
    o.local_scale = {scale, scale, 1.0f};
    GameObject& look = e.create_object("look", &o);
    picture(look, sheet, sprite, scale, 0.9f, order);
    look.add_animator(std::move(animation));
    return o;
}

}  // namespace

void register_match_templates(Engine& engine) {
    TemplateRegistry& t = engine.templates();
    t.add_once(std::string(path::stone),
               [](Engine& e) -> GameObject& { return cell(e, bomber::tile::stone, art::stone_sprite); });
    t.add_once(std::string(path::floor), [](Engine& e) -> GameObject& {
        // No picture: the floor is the background; shown only while a bomb lies on it.
        return cell(e, bomber::tile::empty, -1);
    });
    t.add_once(std::string(path::container),
               [](Engine& e) -> GameObject& { return e.create_object("go_empty"); });
    t.add(std::string(path::brick_player_1), [](Engine& e) -> GameObject& {
        GameObject& o = cell(e, bomber::tile::brick, art::brick_sprite);
        o.add<player_1_brick>();
        return o;
    });
    // The same cell and picture as player 1's brick, but with no behaviour attached.
    t.add(std::string(path::brick_player_2),
          [](Engine& e) -> GameObject& { return cell(e, bomber::tile::brick, art::brick_sprite); });
    t.add(std::string(path::enemy_player_1), [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("Enee_0_0");
        o.set_tag("enemy");
        o.local_scale = {4.0f, 4.0f, 1.0f};
        picture(o, "chara_item_edit", 18, 4.0f, 0.9f, art::order_enemy);
        o.add_animator(std::string(kEnemyKinds[0].animation));
        o.add_body(BodyType::kinematic);
        // Collider sizes are local and the root is scaled by 4, so 0.6 / 4 = 0.15 here becomes 0.6
        // of a cell in the world. Changing the scale means changing the divisor too.
        o.add_box_collider({0.6f / 4.0f, 0.6f / 4.0f});
        // This is a template path, not an animation name; it must stay the key under which the
        // death effect is registered at the end of this function.
        o.add<player_1_enemy>().die_ani = std::string(path::enemy_die);
        return o;
    });
    t.add(std::string(path::enemy_copy), [](Engine& e) -> GameObject& {
        GameObject& o = remote_figure(e, "Enee_0", "chara_item_edit", 18, 4.0f,
                                      std::string(kEnemyKinds[0].animation), art::order_enemy);
        // The tag and collider match those of player 1's enemy, so code that looks for "enemy"
        // treats the copy alike.
        o.set_tag("enemy");
        o.add_body(BodyType::kinematic);
        o.add_box_collider({0.6f / 4.0f, 0.6f / 4.0f});
        o.add<player_2_enemy_move>();
        return o;
    });
    // Sheet, scale 6.3 and starting animation repeat those of player 1's own figure in its match
    // scene, so a change to one needs the same change in the other. Unlike the enemy copy, this
    // one gets no tag, body or collider here.
    t.add(std::string(path::player_1_copy), [](Engine& e) -> GameObject& {
        return remote_figure(e, "player_1", "MainGame", 0, 6.3f, "MainGame_95 (1)", art::order_bomber);
    });
    auto bomb_look = [](Engine& e, GameObject& o) {
        // The bomb stands at depth 1 (behind the cells); its picture is brought to the cells' depth.
        GameObject& look = e.create_object("bomb_sprite", &o);
        // With the bomb at depth 1, the child's offset of -1 puts the picture at depth 0.
        look.local_position = {0.0f, 0.0f, -1.0f};
        picture(look, art::main_sheet, art::bomb_sprite, 1.0f, 0.9f, art::order_bomb);
        look.add_animator("bomb");
    };
    // The helper is captured by value because the registered lambda is used after this function
    // has returned; a reference to the local would dangle.
    t.add(std::string(path::bomb), [bomb_look](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("bom_player_1");
        o.add_box_collider({0.8f, 0.8f});
        player_1_bomb& b = o.add<player_1_bomb>();
        // Each name is the piece folder followed by a piece name, the same concatenation that
        // forms the flame keys below. If either side changes alone, the bomb asks for a path that
        // was not registered.
        b.giua_anim = std::string(path::piece_folder) + std::string(piece::centre);
        b.ngang_anim = std::string(path::piece_folder) + std::string(piece::middle);
        b.ngon_anim = std::string(path::piece_folder) + std::string(piece::tip);
        b.add_anim = std::string(path::piece_folder) + std::string(piece::stopped);
        bomb_look(e, o);
        return o;
    });
    t.add(std::string(path::bomb_figure), [bomb_look](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("bom_player_2");
        o.add_box_collider({0.8f, 0.8f});
        o.add<player_2_bomb>();
        bomb_look(e, o);
        return o;
    });
    // Used just to form the keys during registration. The flame lambdas capture nothing, so they
    // do not depend on this local.
    const std::string folder(path::piece_folder);
    t.add(folder + std::string(piece::centre), [](Engine& e) -> GameObject& {
        return bomber::pieces::flame(e, piece::centre, art::flame_sheet, 0, "explo_giua");
    });
    t.add(folder + std::string(piece::middle), [](Engine& e) -> GameObject& {
        return bomber::pieces::flame(e, piece::middle, art::flame_sheet, 1, "explo_ngang");
    });
    t.add(folder + std::string(piece::tip), [](Engine& e) -> GameObject& {
        return bomber::pieces::flame(e, piece::tip, art::flame_sheet, 2, "explo_ngon");
    });
    t.add(folder + std::string(piece::stopped), [](Engine& e) -> GameObject& {
        return bomber::pieces::flame(e, piece::stopped, art::flame_sheet, 3, "explo_add");
    });
    t.add(std::string(path::brick_anim),
          [](Engine& e) -> GameObject& { return bomber::pieces::effect(e, "brick_anim", 4, "brick_anim"); });
    t.add(std::string(path::enemy_die), [](Engine& e) -> GameObject& {
        return bomber::pieces::effect(e, "enemy_die_new", 5, "enemy_die");
    });
}

}  // namespace kb::battle

#include "maze/maze_scene.h"

#include "bomber/bomber_art.h"
#include "bomber/bomber_templates.h"
#include "maze/gen_stone_new.h"
#include "maze/maze_art.h"
#include "maze/maze_screen.h"
#include "maze/maze_templates.h"
#include "maze/player_action.h"
#include "maze/player_action_new.h"
#include "maze/player_action_team.h"
#include "platform/core/engine.h"

namespace kb::maze {

namespace {

namespace bart = bomber::art;

/// A figure object tagged "player" at `cell`, of scale `scale`, playing `animation` from `sheet`.
GameObject& figure(Engine& engine, const char* name, Vec3 cell, float scale, std::string_view sheet,
                   std::string_view animation) {
    GameObject& o = engine.create_object(name);
    o.local_position = cell;
    o.local_scale = {scale, scale, 1.0f};
    o.add_sprite(std::string(sheet), 0).order = bart::order_bomber;
    o.add_animator(std::string(animation));
    return o;
}

void add_body(GameObject& o, float scale) {
    o.set_tag("player");
    o.add_body(BodyType::kinematic);
    o.add_box_collider({0.6f / scale, 0.6f / scale});
}

}  // namespace

void build_maze_scene(Engine& engine, MazeMode mode) {
    // The field is 17 by 11 cells around (8, 5); the view sits half a cell higher so the top bar clears
    // the stone ring.
    engine.camera().position = {8.0f, 5.5f, -10.0f};
    engine.camera().background = {0.16f, 0.36f, 0.3f, 1.0f};

    // The manager starts first so the stored power-ups are raised to their floors before the player reads
    // them, and the enemies find the mode's rules.
    GamePlay_manager& manager = engine.create_object("GamePlay_manager").add<GamePlay_manager>();
    manager.mode = mode;

    gen_stone_new& gen = engine.create_object("gen_stone_new").add<gen_stone_new>();
    gen.stone = std::string(path::stone);
    gen.brick = std::string(path::brick);
    gen.brick_off = std::string(path::brick_off);
    bomber::set_enemy_templates(gen, path::enemy);

    const Vec3 start{1.0f, 1.0f, 0.0f};
    if (mode == MazeMode::fresh) {
        GameObject& o = figure(engine, "player", start, 2.0f, art::skin2_sheet, art::look_of(2).stand);
        add_body(o, 2.0f);
        player_action_new& player = o.add<player_action_new>();
        player.bomb_ani = std::string(path::trail_marker);
        player.boom_new_ani = std::string(path::loop_blast);
        player.dat_bom_sound = std::string(bart::sound_put_bomb);
        player.boom_sound = std::string(bart::sound_boom);
    } else {
        GameObject& o = figure(engine, "player", start, 3.6f, bart::chara_sheet, art::look_of(1).stand);
        add_body(o, 3.6f);
        player_action& player = o.add<player_action>();
        player.bomb_ani = std::string(bomber::path::bomb);
        player.bomb_ani_team = std::string(path::bomb_team);
        player.dat_bom_sound = std::string(bart::sound_put_bomb);
        player.boom_sound = std::string(bart::sound_boom);

        // The companion waits hidden until it joins; it stands on the player's mirror cell.
        GameObject& team = figure(engine, "player_team", {start.x, 10.0f - start.y, 0.0f}, 3.6f,
                                  bart::chara_sheet, art::look_of(1).stand);
        team.add<player_action_team>();
        team.set_active(false);
        manager.player_team = &team;
    }

    build_maze_screen(engine, manager);
}

}  // namespace kb::maze

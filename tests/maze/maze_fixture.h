#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bomber/bomber_module.h"
#include "bomber/bomber_templates.h"
#include "bomber/grid.h"
#include "bomber/tile_names.h"
#include "maze/gameplay_manager.h"
#include "maze/gen_stone_new.h"
#include "maze/maze_module.h"
#include "maze/maze_templates.h"
#include "maze/player_action.h"
#include "maze/player_action_new.h"
#include "maze/trail_loop.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "session/scene_names.h"
#include "support/field_test.h"

namespace kb::maze::testing {

namespace grid = bomber::grid;

/// The cells of a walk from `start` along `steps` ("u", "d", "l", "r"), the start included.
inline std::vector<Cell> walk(Cell start, std::string_view steps) {
    std::vector<Cell> out{start};
    for (char s : steps) {
        Cell c = out.back();
        c.first += s == 'r' ? 1 : s == 'l' ? -1 : 0;
        c.second += s == 'u' ? 1 : s == 'd' ? -1 : 0;
        out.push_back(c);
    }
    return out;
}

/// The text of a label object (or its first child's), or "" when there is none.
inline std::string kit_text(const Ref<GameObject>& o) {
    if (GameObject* g = o.get()) {
        if (const TextLabel* t = g->label_in_self_or_children())
            return t->text;
    }
    return {};
}
namespace tile = bomber::tile;

/// A maze game in a headless engine with real services and a session object; the scenes the game's
/// buttons load outside the maze are stand-ins ("Bando_Play" from elsewhere than a maze screen or the main
/// menu is the tank game's: "tank_stand_in" here), and the maze routes "Bando_Play" as in the program.
class MazeTest : public kb::test::FieldTest {
  protected:
    explicit MazeTest(std::uint64_t seed = 1) : FieldTest(seed) {
        bomber::register_module(engine);
        register_module(engine);
        for (const char* screen : {"MainMenu", "Bando_Menu"})
            engine.scenes().add_part(screen, [](Engine&) {});
        engine.scenes().add_part("Bando_Play", [](Engine& e) { e.create_object("tank_stand_in"); });
        engine.scenes().alias("bando_Menu", "Bando_Menu");
        add_session();
    }

    /// Loads a maze screen ("maze_Bando_Play", "Bando_Play_new", "Bando_Play_conti") at `level` and runs
    /// its first frame, which builds the field.
    void load(const char* screen, int level = 1, int full_mode = 0) {
        session->level = level;
        session->full_mode = full_mode;
        engine.load_scene_now(screen);
        world_.step(1);
    }
    void load_classic(int level = 1, int full_mode = 0) {
        load(session::screens::kMazeClassic, level, full_mode);
    }
    void load_new(int level = 1, int full_mode = 0) { load(session::screens::kMazeNew, level, full_mode); }

    GamePlay_manager& manager() { return *GamePlay_manager::instances.get(); }
    gen_stone_new& gen() { return *gen_stone_new::instances.get(); }
    player_action& classic() { return *player_action::instances.get(); }
    player_action_new& fresh() { return *player_action_new::instances.get(); }
    bomber::BomberFigure& figure() override { return *gen().player(); }
    GameObject& player_object() override {
        if (player_action_new* p = player_action_new::instances.get())
            return p->game_object();
        return classic().game_object();
    }
    bomber::TileBank& bank() override { return *gen().tileBank; }
    bomber::RoundState& round() override { return manager(); }

    /// Puts a fresh brick tile (the maze brick template, with its behaviour) on cell (c, r) in place of the
    /// tile there, named `name` and shown.
    GameObject& make_brick(int c, int r, std::string_view name = tile::brick) {
        return put_brick(path::brick, c, r, name);
    }
    GameObject* add_enemy(int kind, int c, int r) {
        GameObject* e = engine.instantiate("Prefab_maze/enemy" + std::to_string(kind),
                                           Vec3{float(c), float(r), 0.0f}, 0.0f);
        return e;
    }
    void tap_key(const std::string& key) {
        press_key(key);
        step(1);
        release_key(key);
        step(1);
    }
};

}  // namespace kb::maze::testing

#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bomber/bomber_gen_stone.h"
#include "bomber/bomber_module.h"
#include "bomber/bomber_play_new.h"
#include "bomber/gameplay_manager_bomb_new.h"
#include "bomber/grid.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "support/test_world.h"

namespace kb::bomber::testing {

/// A bomber round in a headless engine with real services, a session object and stand-in screens for the
/// scenes the round's buttons load.
class BomberTest : public ::testing::Test {
  protected:
    explicit BomberTest(std::uint64_t seed = 1) : world_(seed), engine(world_.engine) {
        register_module(engine);
        for (const char* screen : {"Home", "Bando_Menu", "Bando_Play"})
            engine.scenes().add_part(screen, [](Engine&) {});
        engine.scenes().alias("home", "Home");
        engine.scenes().alias("bando_Menu", "Bando_Menu");
        GameObject& holder = engine.create_object("DontDestroy_manager");
        session = &holder.add<session::DontDestroy_manager>();
    }

    kb::test::TestWorld world_;
    Engine& engine;
    session::DontDestroy_manager* session = nullptr;

    /// Loads the round at `level` and runs its first frame, which builds the field.
    void load_round(int level = 1) {
        session->level_bomb = level;
        engine.load_scene_now("bomber_Bando_Play");
        world_.step(1);
    }
    void step(int frames = 1) { world_.step(frames); }
    void run(float seconds) { world_.run(seconds); }
    Preferences& prefs() { return world_.prefs(); }

    bomber_play_new& player() { return *bomber_play_new::instances.get(); }
    GamePlay_manager_bomb_new& manager() { return *GamePlay_manager_bomb_new::instances.get(); }
    bomber_gen_stone& gen() { return *bomber_gen_stone::instances.get(); }
    TileBank& bank() { return *gen().tileBank; }
    GameObject& tile(int c, int r) { return *bank()[static_cast<std::size_t>(grid::index(c, r))]; }

    /// Every live object named `name`.
    std::vector<GameObject*> named(std::string_view name) const {
        std::vector<GameObject*> out;
        for (GameObject* o : engine.objects()) {
            if (!o->is_destroyed() && o->name() == name)
                out.push_back(o);
        }
        return out;
    }
    std::vector<GameObject*> enemies() const { return engine.find_all_with_tag("enemy"); }

    /// Makes every cell inside the ring empty floor (pillars stay) and removes the enemies; the gate count
    /// stays above 0 so it does not open.
    void clear_field() {
        for (int r = 1; r < grid::rows; ++r) {
            for (int c = 1; c < grid::cols; ++c) {
                GameObject& t = tile(c, r);
                if (t.name() != tile::stone)
                    set_tile(c, r, tile::empty, false);
            }
        }
        for (GameObject* e : enemies())
            engine.destroy(*e);
        player().enemy_remain = 99;
        step(1);
    }
    void set_tile(int c, int r, std::string_view name, bool shown = true) {
        GameObject& t = tile(c, r);
        t.set_name(std::string(name));
        t.set_active(shown);
    }
    /// Puts a fresh brick tile (the brick template, with its behaviour) on cell (c, r) in place of the tile
    /// there, named `name` and shown.
    GameObject& make_brick(int c, int r, std::string_view name) {
        GameObject& old = tile(c, r);
        GameObject* brick = engine.instantiate("Prefab_all/brick_bomber", old.parent());
        brick->set_position(grid::getPos(grid::index(c, r)));
        brick->set_name(std::string(name));
        bank()[static_cast<std::size_t>(grid::index(c, r))] = brick;
        engine.destroy(old);
        return *brick;
    }
    void place_player(float x, float y) { player().game_object().set_position(Vec3{x, y, 0.0f}); }
    Vec3 player_pos() { return player().game_object().position(); }
    /// The round is under way and the bomber can be hurt.
    void begin_play() {
        manager().start_game = true;
        player().bat_tu_status = false;
        player().wait_2s_to_start = 2.5f;
    }
    void press_key(const std::string& key) { engine.input().queue(KeyEvent{key, true}); }
    void release_key(const std::string& key) { engine.input().queue(KeyEvent{key, false}); }
    /// A touch that goes down and up at world point `p` (two frames).
    void tap_world(Vec2 p) {
        Vec2 pixel = engine.world_to_screen(p);
        engine.input().queue(PointerEvent{PointerEventKind::down, 0, pixel});
        step(1);
        engine.input().queue(PointerEvent{PointerEventKind::up, 0, pixel});
        step(1);
    }
};

}  // namespace kb::bomber::testing

#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "bomber/bomber_gen_stone.h"
#include "bomber/bomber_module.h"
#include "bomber/bomber_play_new.h"
#include "bomber/bomber_templates.h"
#include "bomber/gameplay_manager_bomb_new.h"
#include "bomber/grid.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "support/field_test.h"

namespace kb::bomber::testing {

/// A bomber round in a headless engine with real services, a session object and stand-in screens for the
/// scenes the round's buttons load.
class BomberTest : public kb::test::FieldTest {
  protected:
    explicit BomberTest(std::uint64_t seed = 1) : FieldTest(seed) {
        register_module(engine);
        for (const char* screen : {"Home", "Bando_Menu", "Bando_Play"})
            engine.scenes().add_part(screen, [](Engine&) {});
        engine.scenes().alias("home", "Home");
        engine.scenes().alias("bando_Menu", "Bando_Menu");
        add_session();
    }

    /// Loads the round at `level` and runs its first frame, which builds the field.
    void load_round(int level = 1) {
        session->level_bomb = level;
        engine.load_scene_now("bomber_Bando_Play");
        world_.step(1);
    }

    bomber_play_new& player() { return *bomber_play_new::instances.get(); }
    GamePlay_manager_bomb_new& manager() { return *GamePlay_manager_bomb_new::instances.get(); }
    bomber_gen_stone& gen() { return *bomber_gen_stone::instances.get(); }
    TileBank& bank() override { return *gen().tileBank; }
    BomberFigure& figure() override { return player(); }
    GameObject& player_object() override { return player().game_object(); }
    RoundState& round() override { return manager(); }

    /// Puts a fresh brick tile (the brick template, with its behaviour) on cell (c, r) in place of the tile
    /// there, named `name` and shown.
    GameObject& make_brick(int c, int r, std::string_view name) { return put_brick(path::brick, c, r, name); }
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

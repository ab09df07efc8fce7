#pragma once

// A headless egg game for the tests: the real templates and screens, a session object, and helpers to
// lay out a grid, fire a shot at a world point and read the tiles back.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "eggs/bando_play_controller.h"
#include "eggs/egg_grid.h"
#include "eggs/eggs_gen.h"
#include "eggs/eggs_gen_bando.h"
#include "eggs/eggs_module.h"
#include "eggs/game_play_controller.h"
#include "eggs/shooting_bando.h"
#include "eggs/shooting_egg.h"
#include "platform/core/engine.h"
#include "platform/services/preferences.h"
#include "session/dont_destroy_manager.h"
#include "session/session_module.h"
#include "support/test_world.h"

namespace kb::eggs::test {

/// Cell of the grid by row and column.
struct Cell {
    int r;
    int c;
};

inline int index_of(Cell cell) {
    return cell.r * grid::cols + cell.c;
}

class EggWorld {
  public:
    explicit EggWorld(std::uint64_t seed = 1) : world(seed), engine(world.engine) {
        engine.screen().width = 960;
        engine.screen().height = 540;
        eggs::register_module(engine);
        session::register_module(engine);
        GameObject& s = engine.create_object("DontDestroy_manager");
        s.add<session::DontDestroy_manager>();
        engine.dont_destroy_on_load(s);
        world.step();  // the session object starts (it zeroes the restart count)
    }

    session::DontDestroy_manager& session() { return *session::DontDestroy_manager::instances.get(); }

    /// Loads a screen and runs its first frame (the grid is built, the shooter started).
    void open(const std::string& screen) {
        engine.load_scene_now(screen);
        world.step();
    }
    void step(int n = 1) { world.step(n); }

    /// The grid's tiles of the game on screen.
    grid::TileBank& tiles() {
        if (EggsGen* g = EggsGen::instances.get())
            return g->tileBank;
        return EggsGen_BanDo::instances->tileBank;
    }
    EggShooter& shooter() {
        if (shooting_egg* s = shooting_egg::instances.get())
            return *s;
        return *shooting_bando::instances.get();
    }
    EggController& controller() {
        if (GamePlayController* c = GamePlayController::instances.get())
            return *c;
        return *Bando_PlayController::instances.get();
    }

    GameObject& tile(Cell cell) { return *tiles()[static_cast<std::size_t>(index_of(cell))]; }
    bool shown(Cell cell) { return tile(cell).active_self(); }
    std::string name(Cell cell) { return tile(cell).name(); }

    /// Empties the grid, then puts eggs of the given colours in the given cells.
    void layout(const std::vector<std::pair<Cell, int>>& eggs) {
        for (GameObject* t : tiles())
            t->set_active(false);
        for (const auto& [cell, colour] : eggs)
            put(cell, colour);
    }
    void put(Cell cell, int colour) {
        grid::paint(tile(cell), colour, "eggs_resource");
        tile(cell).set_active(true);
    }
    /// Gives the launcher egg a colour.
    void load_colour(int colour) { grid::paint(shooter().game_object(), colour, shooter().ballsSprites); }

    int shown_count() {
        int n = 0;
        for (GameObject* t : tiles())
            n += t->active_self() ? 1 : 0;
        return n;
    }
    int shown_in_row(int r) {
        int n = 0;
        for (int c = 0; c < grid::cols; ++c)
            n += shown({r, c}) ? 1 : 0;
        return n;
    }
    /// Columns of the shown eggs of a row.
    std::vector<int> columns_in_row(int r) {
        std::vector<int> out;
        for (int c = 0; c < grid::cols; ++c) {
            if (shown({r, c}))
                out.push_back(c);
        }
        return out;
    }

    /// Presses and releases the pointer at a world point (one frame).
    void release_at(Vec2 world_point) {
        Vec2 pixel = engine.world_to_screen(world_point);
        engine.input().queue(PointerEvent{PointerEventKind::down, 0, pixel});
        engine.input().queue(PointerEvent{PointerEventKind::up, 0, pixel});
        world.step();
    }
    /// Fires at a world point and steps until the egg has landed (at most `max_frames`). True on landing.
    bool shoot(Vec2 world_point, int max_frames = 600) {
        release_at(world_point);
        for (int i = 0; i < max_frames && shooter()._move; ++i)
            world.step();
        return !shooter()._move;
    }

    /// Presses and releases a named control (one frame).
    void tap(const std::string& control) {
        GameObject* o = engine.find(control);
        ASSERT_NE(o, nullptr) << "no shown control " << control;
        Vec2 centre = engine.screen_rect(*o).centre;
        engine.input().queue(PointerEvent{PointerEventKind::down, 0, centre});
        engine.input().queue(PointerEvent{PointerEventKind::up, 0, centre});
        world.step();
    }
    void key(const std::string& name) {
        engine.input().queue(KeyEvent{name, true});
        engine.input().queue(KeyEvent{name, false});
        world.step();
    }
    bool object_shown(const std::string& name) {
        GameObject* o = engine.find_any(name);
        return o != nullptr && o->active_in_hierarchy();
    }
    std::string text(const std::string& name) {
        GameObject* o = engine.find_any(name);
        return o != nullptr && o->text() != nullptr ? o->text()->text : std::string("<none>");
    }

    kb::test::TestWorld world;
    Engine& engine;
};

}  // namespace kb::eggs::test

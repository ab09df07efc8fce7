#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bomber/bomber_figure.h"
#include "bomber/grid.h"
#include "bomber/round_state.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "support/test_world.h"

namespace kb::test {

/// A game on the bomber's 17 x 11 field in a headless engine with real services: what the bomber and maze
/// fixtures share. A fixture registers its game, calls `add_session` and names its field, its figure, the
/// figure's object and its round manager.
class FieldTest : public ::testing::Test {
  protected:
    explicit FieldTest(std::uint64_t seed) : world_(seed), engine(world_.engine) {}

    /// Creates the session object "DontDestroy_manager".
    void add_session() {
        GameObject& holder = engine.create_object("DontDestroy_manager");
        session = &holder.add<session::DontDestroy_manager>();
    }

    kb::test::TestWorld world_;
    Engine& engine;
    session::DontDestroy_manager* session = nullptr;

    virtual bomber::TileBank& bank() = 0;
    /// The figure that counts the enemies left and can be hurt.
    virtual bomber::BomberFigure& figure() = 0;
    /// The object the figure moves.
    virtual GameObject& player_object() = 0;
    virtual bomber::RoundState& round() = 0;

    void step(int frames = 1) { world_.step(frames); }
    void run(float seconds) { world_.run(seconds); }
    Preferences& prefs() { return world_.prefs(); }

    GameObject& tile(int c, int r) { return *bank()[static_cast<std::size_t>(bomber::grid::index(c, r))]; }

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

    /// Makes every cell inside the ring empty floor (pillars keep their state) and removes the enemies; the
    /// enemy count stays above 0 so neither the gate opens nor the level is passed.
    void clear_field() {
        for (int r = 1; r < bomber::grid::rows; ++r) {
            for (int c = 1; c < bomber::grid::cols; ++c) {
                if (tile(c, r).name() != bomber::tile::stone)
                    set_tile(c, r, bomber::tile::empty, false);
            }
        }
        for (GameObject* e : enemies())
            engine.destroy(*e);
        figure().enemy_remain = 99;
        step(1);
    }
    void set_tile(int c, int r, std::string_view name, bool shown = true) {
        GameObject& t = tile(c, r);
        t.set_name(std::string(name));
        t.set_active(shown);
    }
    /// Puts a fresh copy of the brick template `brick_path` (with its behaviour) on cell (c, r) in place of
    /// the tile there, named `name` and shown.
    GameObject& put_brick(std::string_view brick_path, int c, int r, std::string_view name) {
        GameObject& old = tile(c, r);
        GameObject* brick = engine.instantiate(brick_path, old.parent());
        brick->set_position(bomber::grid::getPos(bomber::grid::index(c, r)));
        brick->set_name(std::string(name));
        bank()[static_cast<std::size_t>(bomber::grid::index(c, r))] = brick;
        engine.destroy(old);
        return *brick;
    }
    void place_player(float x, float y) { player_object().set_position(Vec3{x, y, 0.0f}); }
    Vec3 player_pos() { return player_object().position(); }
    /// The round is under way and the figure can be hurt.
    void begin_play() {
        round().start_game = true;
        figure().bat_tu_status = false;
        figure().wait_2s_to_start = 2.5f;
    }
    void press_key(const std::string& key) { engine.input().queue(KeyEvent{key, true}); }
    void release_key(const std::string& key) { engine.input().queue(KeyEvent{key, false}); }
};

}  // namespace kb::test

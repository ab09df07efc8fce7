#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "session/session_module.h"
#include "support/test_world.h"
#include "tank/enemy.h"
#include "tank/gen_stone.h"
#include "tank/player.h"
#include "tank/tank_module.h"

namespace kb::tank::test {

/// A tank level with no tiles: the header and nothing else (only the castle and the eagle are built).
inline constexpr const char* kEmptyLevel = "+t-6-18-4-12-20";

/// A headless engine with real services, the tank module and a session object whose formula step is
/// already done, ready to enter "Bando_Play" with a level text of the test's choosing.
class TankWorld {
  public:
    explicit TankWorld(std::uint64_t seed = 1) : world(seed), engine(world.engine) {
        register_module(engine);
        session::register_module(engine);
        GameObject& o = engine.create_object("DontDestroy_manager");
        session = &o.add<session::DontDestroy_manager>();
        session->finish_all = true;
        session->level = 1;
    }

    /// Enters the tank screen at `level` with `map` as the session's stored text for that level, then runs
    /// one frame (the field is built in it). Enemies are not wanted in most tests: `enemies` false keeps
    /// the round from spawning any.
    void play(std::string_view map, int level = 1, bool enemies = true) {
        session->level = level;
        session->level_store = level;
        session->map_store = std::string(map);
        engine.load_scene_now("Bando_Play");
        if (!enemies) {
            // The three first enemies and the waves come only once these are in place.
            step(1);
            tank().gen_3_enemy_first = true;
            tank().so_luong_enemy = 0;
            for (auto& r : tank().list_enemy)
                if (GameObject* e = r.get())
                    engine.destroy(*e);
            tank().list_enemy.clear();
        }
        step(1);
    }

    void step(int n = 1) { world.step(n); }
    void run(float seconds) { world.run(seconds); }

    player& tank() { return *player::instances.get(); }
    /// Points the player's gun: 'U', 'D', 'L' or 'R'. Assigned as one character because GCC 12 at -O3
    /// reports a false -Wrestrict overlap for a literal assigned to the field through `tank()`.
    void aim(char direction) { tank().bullet_direction.assign(1, direction); }
    gen_stone& builder() { return *gen_stone::instances.get(); }
    GameObject& tank_object() { return tank().game_object(); }

    /// Live objects named `name`, in creation order.
    std::vector<GameObject*> named(std::string_view name) const {
        std::vector<GameObject*> out;
        for (GameObject* o : engine.objects())
            if (!o->is_destroyed() && o->name() == name)
                out.push_back(o);
        return out;
    }
    /// The live object at a world position (within 0.01), named `name`; null when there is none.
    GameObject* at(std::string_view name, Vec2 p) const {
        for (GameObject* o : named(name)) {
            Vec3 q = o->position();
            if (std::abs(q.x - p.x) < 0.01f && std::abs(q.y - p.y) < 0.01f)
                return o;
        }
        return nullptr;
    }
    /// Copies a template at a position with a name, as the game code does.
    GameObject& put(std::string_view path, std::string name, Vec3 p) {
        GameObject* o = engine.instantiate(path, p, 0.0f);
        o->set_name(std::move(name));
        return *o;
    }

    kb::test::TestWorld world;
    Engine& engine;
    session::DontDestroy_manager* session = nullptr;
};

}  // namespace kb::tank::test

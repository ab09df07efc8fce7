// Logic time of one frame of a level-21 single-player bomber round: 15 enemies roaming, bombs put in rows
// two cells apart so that they set each other off. Drawing is not part of it (the engine runs headless).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bomber/bomb_explotion.h"
#include "bomber/bomber_gen_stone.h"
#include "bomber/bomber_module.h"
#include "bomber/bomber_play_new.h"
#include "bomber/gameplay_manager_bomb_new.h"
#include "bomber/tile_names.h"
#include "platform/core/engine.h"
#include "platform/services/preferences.h"
#include "session/dont_destroy_manager.h"
#include "support/test_world.h"

namespace {

using namespace kb;
using namespace kb::bomber;

class Round {
  public:
    Round() : world_(21) {
        register_module(engine());
        GameObject& holder = engine().create_object("DontDestroy_manager");
        session_ = &holder.add<session::DontDestroy_manager>();
        session_->enabled = false;  // no advert pacing: only the round's own work is measured
        world_.prefs().set_int("bom_max", 12);
        world_.prefs().set_int("bom_dai", 3);
        reload();
    }
    Engine& engine() { return world_.engine; }

    void reload() {
        session_->level_bomb = 21;
        engine().load_scene_now("bomber_Bando_Play");
        engine().frame(kDt);
        // The bomber stays invincible (no direction is ever pressed) while the round runs.
        GamePlay_manager_bomb_new::instances->start_game = true;
        frames_ = 0;
    }

    /// One frame of play: every half second a row of three bombs two cells apart.
    void frame() {
        if (frames_ % 30 == 0)
            drop_row();
        engine().frame(kDt);
        ++frames_;
    }
    bool worn_out() const { return frames_ >= 300; }
    std::size_t enemies() { return engine().find_all_with_tag("enemy").size(); }

  private:
    static constexpr float kDt = 1.0f / 60.0f;

    void drop_row() {
        const TileBank& bank = *bomber_gen_stone::instances->tileBank;
        Random& random = engine().random();
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int r = 1 + 2 * random.range(0, 5);  // odd rows are open between pillars
            const int c = random.range(1, 12);
            bool free = true;
            for (int k = 0; k < 3; ++k)
                free = free && !bank[static_cast<std::size_t>(grid::index(c + 2 * k, r))]->active_self();
            if (!free)
                continue;
            for (int k = 0; k < 3; ++k) {
                engine().instantiate("Prefab_all/bomb_bomber",
                                     Vec3{static_cast<float>(c + 2 * k), static_cast<float>(r), 1.0f}, 0.0f);
                GamePlay_manager_bomb_new::instances->bomb_count += 1;
            }
            return;
        }
    }

    kb::test::TestWorld world_;
    session::DontDestroy_manager* session_ = nullptr;
    int frames_ = 0;
};

void BM_BomberLevel21Frame(benchmark::State& state) {
    Round round;
    std::vector<double> micros;
    micros.reserve(1 << 16);
    std::size_t enemies = 0, samples = 0;
    for (auto _ : state) {
        if (round.worn_out()) {
            state.PauseTiming();
            round.reload();
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        round.frame();
        const auto t1 = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        if (micros.size() % 64 == 0) {
            enemies += round.enemies();
            ++samples;
        }
    }
    std::nth_element(micros.begin(), micros.begin() + static_cast<long>(micros.size() / 2), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["enemies_avg"] =
        samples ? static_cast<double>(enemies) / static_cast<double>(samples) : 0.0;
}
BENCHMARK(BM_BomberLevel21Frame);

}  // namespace

BENCHMARK_MAIN();

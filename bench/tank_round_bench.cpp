// Logic time per frame of a tank round: a full field, 23 enemies arriving over time, shells flying.
// Each frame is engine.frame(1/60): input, starts, updates, sequences, contacts, removals (no drawing).

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "session/dont_destroy_manager.h"
#include "support/test_world.h"
#include "tank/gen_stone.h"
#include "tank/player.h"
#include "tank/tank_module.h"

namespace {

/// Bricks on every tile but the spawn points, the player's start, the castle and two crossing lanes (row 6
/// and column 6), stone studs and a river: about 500 tile objects.
std::string full_field() {
    // Built by appending: GCC 12 at -O3 reports a false -Wrestrict overlap for `"+" + std::to_string(r)`.
    std::string bricks = "# brick\n";
    std::string stone = "# stone\n";
    for (int r = 0; r < 13; ++r) {
        std::string row = "+";
        row += std::to_string(r);
        bool any = false;
        for (int c = 0; c < 13; ++c) {
            const bool reserved = (r == 12 && (c == 0 || c == 6 || c == 12)) || (r == 0 && c == 4) ||
                                  (r <= 1 && c >= 5 && c <= 7) || r == 6 || c == 6 ||
                                  (r == 4 && (c == 0 || c == 12));
            if (reserved)
                continue;
            if ((r == 3 || r == 9) && (c == 2 || c == 10)) {
                stone.append("+")
                    .append(std::to_string(r))
                    .append("-")
                    .append(std::to_string(c))
                    .append("\n");
                continue;
            }
            row.append("-").append(std::to_string(c));
            any = true;
        }
        if (any)
            bricks += row + "\n";
    }
    return "+bench-6-18-4-12-20\n" + stone + bricks + "# river\n+4-0-12\n";
}

void BM_TankRoundFrame(benchmark::State& state) {
    std::vector<double> frame_us;
    std::size_t peak_objects = 0;
    int enemies_made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kb::test::TestWorld world(3);
        kb::tank::register_module(world.engine);
        kb::GameObject& o = world.engine.create_object("DontDestroy_manager");
        auto& session = o.add<kb::session::DontDestroy_manager>();
        session.finish_all = true;
        session.level = 125;  // a spawn every 1.5 s: all 23 enemies within the round
        session.level_store = 125;
        session.map_store = full_field();
        world.engine.load_scene_now("Bando_Play");
        world.step(2);
        kb::tank::player& p = *kb::tank::player::instances.get();
        p.max_time_bat_tu = 1e9f;  // the player survives the whole round
        p.life_int = 1000;
        p.so_luong_sao = 3;
        p.max_bullet = 4;
        p.press_shooting();
        // The round must not end early: the eagle stands as stone, so no shell loses the round.
        if (kb::tank::gen_stone* g = kb::tank::gen_stone::instances.get(); g && g->go_eagle)
            g->go_eagle->set_name("stone");
        state.ResumeTiming();

        const char* turns[] = {"U", "R", "D", "L"};
        for (int f = 0; f < 60 * 45; ++f) {
            if (f % 90 == 0) {
                // A new heading every 1.5 s, firing all the while.
                std::string d = turns[(f / 90) % 4];
                p.release_all();
                if (d == "U")
                    p.press_UP();
                else if (d == "R")
                    p.press_Right();
                else if (d == "D")
                    p.press_Down();
                else
                    p.press_Left();
            }
            auto t0 = std::chrono::steady_clock::now();
            world.engine.frame(kb::test::TestWorld::kFrameSeconds);
            auto t1 = std::chrono::steady_clock::now();
            frame_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            peak_objects = std::max(peak_objects, world.engine.objects().size());
        }
        enemies_made = 3 + 20 - p.so_luong_enemy;
        if (world.engine.time().time_scale != 1.0f)
            state.SkipWithError("the round stopped");
    }
    std::sort(frame_us.begin(), frame_us.end());
    state.counters["median_frame_us"] = frame_us[frame_us.size() / 2];
    state.counters["p95_frame_us"] = frame_us[frame_us.size() * 95 / 100];
    state.counters["max_frame_us"] = frame_us.back();
    state.counters["peak_objects"] = static_cast<double>(peak_objects);
    state.counters["enemies_made"] = enemies_made;
}
BENCHMARK(BM_TankRoundFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

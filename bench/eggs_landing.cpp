// One landing of the egg shooter on a full grid: snapping, matching, the detached-egg search over the
// whole grid and the next egg. Each iteration restores the grid and times only the landing.
//
//     ./build/bench/eggs_landing_bench --benchmark_repetitions=20 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "eggs/egg_grid.h"
#include "eggs/eggs_gen.h"
#include "eggs/eggs_module.h"
#include "eggs/game_play_controller.h"
#include "eggs/shooting_egg.h"
#include "platform/core/engine.h"

namespace {

using kb::eggs::grid::cols;

struct TileState {
    bool shown;
    std::string name;
};

/// An endless game whose lattice is full from row 1 up (colours cycling, so no group of three stands) but
/// for the cell (1, 7) that the shot fills, under the eggs (2, 6) and (2, 8). Row 0 stays empty.
class FullGrid {
  public:
    explicit FullGrid(bool pair_above) : engine(1) {
        kb::eggs::register_module(engine);
        engine.load_scene_now("GamePlay");
        engine.frame(1.0f / 60.0f);
        bank = &kb::eggs::EggsGen::instances->tileBank;
        for (int i = 0; i < static_cast<int>(bank->size()); ++i) {
            int r = i / cols, c = i % cols;
            kb::GameObject* t = (*bank)[static_cast<std::size_t>(i)];
            bool on_lattice = (r + c) % 2 == 0;
            t->set_active(on_lattice && r >= 1 && !(r == 1 && c == 7));
            int colour = (c / 2 + 3 * r) % 8;
            if (pair_above && r == 2 && (c == 6 || c == 8))
                colour = kShot;
            kb::eggs::grid::paint(*t, colour, "eggs_resource");
        }
        for (kb::GameObject* t : *bank)
            saved.push_back({t->active_self(), t->name()});
        shooter = kb::eggs::shooting_egg::instances.get();
        target = (*bank)[static_cast<std::size_t>(2 * cols + 6)];
    }

    void restore() {
        for (std::size_t i = 0; i < bank->size(); ++i) {
            (*bank)[i]->set_active(saved[i].shown);
            (*bank)[i]->set_name(saved[i].name);
        }
        kb::eggs::GamePlayController::instances->isLive = 1;
    }

    /// The launcher egg flies up just right of the egg (2, 6) and is about to touch it.
    void arm() {
        kb::GameObject& egg = shooter->game_object();
        kb::eggs::grid::paint(egg, kShot, shooter->ballsSprites);
        kb::Vec2 below{6.3f, kb::eggs::grid::row_y(2) - 1.5f};
        egg.set_position(below);
        shooter->root = below;
        shooter->pre_transform = below - kb::Vec2{0.05f, 0.7f};
        shooter->colider_status = true;
        shooter->_move = true;
    }

    static constexpr int kShot = 6;
    kb::Engine engine;
    std::vector<kb::GameObject*>* bank = nullptr;
    std::vector<TileState> saved;
    kb::eggs::shooting_egg* shooter = nullptr;
    kb::GameObject* target = nullptr;
};

void run(benchmark::State& state, bool pops) {
    FullGrid g(pops);
    int shown = 0;
    for (kb::GameObject* t : *g.bank)
        shown += t->active_self() ? 1 : 0;
    for (auto _ : state) {
        g.restore();
        g.arm();
        auto t0 = std::chrono::steady_clock::now();
        g.shooter->on_contact_begin(*g.target);
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // Pop effects and falling copies go at the end of a frame.
        g.engine.frame(0.5f);
    }
    state.counters["eggs_on_grid"] = shown;
    state.counters["popped"] = g.shooter->score_ball_line;
}

/// The landed egg matches nothing: placement, a one-egg match and the full detached-egg search.
void BM_LandingNoMatch(benchmark::State& state) {
    run(state, false);
}
/// The landed egg pops a group of three (their pop effects are made), then the search.
void BM_LandingPopsThree(benchmark::State& state) {
    run(state, true);
}

}  // namespace

BENCHMARK(BM_LandingNoMatch)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LandingPopsThree)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

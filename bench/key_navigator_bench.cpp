// What the keys' highlight costs a frame: an engine frame of a menu of N buttons (a level grid shows
// about 24 at once), without keys on it (0) and with the menu given to the keys (1), side by side.
//
//   taskset -c 3 build/bench/key_navigator_bench --benchmark_repetitions=15
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "kit/key_navigator.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"

namespace {

void BM_MenuFrame(benchmark::State& state) {
    const bool keys = state.range(0) != 0;
    const int buttons = static_cast<int>(state.range(1));
    kb::Engine engine(1);
    kb::GameObject& canvas = kb::kit::make_canvas(engine, "Canvas");
    for (int i = 0; i < buttons; ++i) {
        const kb::Vec2 at{-300.0f + 100.0f * static_cast<float>(i % 7),
                          200.0f - 70.0f * static_cast<float>(i / 7)};
        kb::kit::make_button(engine, "btn_" + std::to_string(i), &canvas, at, {90.0f, 60.0f}, 0,
                             std::to_string(i), 20, [] {});
    }
    if (keys)
        kb::kit::KeyNavigator::of(engine).set_menu("btn_0", "");
    engine.frame(1.0f / 60.0f);
    for (auto _ : state)
        engine.frame(1.0f / 60.0f);
}
BENCHMARK(BM_MenuFrame)->ArgsProduct({{0, 1}, {24, 48}});

}  // namespace

BENCHMARK_MAIN();

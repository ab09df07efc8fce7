// Offscreen frame time of a busy tank screen at 1280x720 (about 650 pictures: a 26 by 26 field of quarter
// tiles, tanks, shells, grass over them, power-ups and explosions, plus the side panels' buttons and
// labels), with a still camera and with the camera turned as during a shake, at one and at four layers
// of the field's pictures (about 650 and 2,600).
//
//   taskset -c 3 build/bench/render_frame_bench --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "kit/ui_art.h"
#include "platform/core/engine.h"
#include "platform/headless/offscreen_renderer.h"
#include "support/busy_tank_field.h"

namespace {

using namespace kb;

void BM_OffscreenTankField(benchmark::State& state) {
    Engine engine;
    const int sprites = test::build_busy_tank_field(engine, 1280, 720, static_cast<int>(state.range(1)));
    engine.camera().rotation = static_cast<float>(state.range(0)) / 10.0f;
    headless::OffscreenRenderer offscreen(1280, 720);
    offscreen.render(engine);  // textures and texts made once, as after a screen's first frame
    for (auto _ : state)
        offscreen.render(engine);
    state.counters["sprites"] = sprites;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
// First argument: the camera's turn in tenths of a degree (0: still; 15: 1.5 degrees, as during a shake).
// Second: layers of the field's pictures.
BENCHMARK(BM_OffscreenTankField)
    ->ArgNames({"turn", "layers"})
    ->Args({0, 1})
    ->Args({15, 1})
    ->Args({0, 4})
    ->Args({15, 4})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

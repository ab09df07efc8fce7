// Offscreen frame time for a full tank field at 1280x720: about 700 sprites (a 26 by 26 grid of quarter
// tiles, tanks, shells, grass over them, power-ups and explosions) plus the side panels' buttons and labels.
#include <string>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "kit/ui_art.h"
#include "platform/core/engine.h"
#include "platform/headless/offscreen_renderer.h"
#include "session/session_art.h"
#include "tank/tank_art.h"

namespace {

using namespace kb;

int build_tank_field(Engine& engine) {
    session::art::register_art();
    tank::art::register_art();
    int sprites = 0;
    engine.screen() = {1280, 720, 96.0f};
    engine.camera().half_height = 13.2f;
    engine.camera().position = {13.0f, 13.0f, -10.0f};
    auto sprite = [&](const char* sheet, int index, Vec3 at, Vec2 size,
                      float rotation = 0.0f) -> GameObject& {
        GameObject& o = engine.create_object("tile");
        o.add_sprite(sheet, index).size = size;
        o.local_position = at;
        o.local_rotation = rotation;
        ++sprites;
        return o;
    };
    sprite("background_game", 0, {13, 13, 5}, {26, 26});
    // Quarter tiles: bricks, stones, river and snow in bands, as a level might have them.
    for (int r = 0; r < 26; ++r) {
        for (int c = 0; c < 26; ++c) {
            const int kind = (r * 7 + c * 3) % 10;
            if (kind >= 8)
                continue;  // open floor
            const int index = kind < 4   ? tank::art::brick_quarter
                              : kind < 6 ? tank::art::stone_quarter
                              : kind < 7 ? tank::art::river
                                         : tank::art::snow;
            sprite("tank_sprite_1", index, {c + 0.5f, r + 0.5f, 1}, {1, 1});
        }
    }
    for (int i = 0; i < 40; ++i)
        sprite("tank_sprite_1", tank::art::grass_quarter, {(i * 5) % 26 + 0.5f, (i * 11) % 26 + 0.5f, -1},
               {1, 1});
    for (int i = 0; i < 20; ++i)
        sprite("tank_sprite_1", 5 + i % 3, {(i * 3) % 24 + 1.0f, (i * 7) % 24 + 1.0f, 0}, {0, 0},
               90.0f * (i % 4));
    for (int i = 0; i < 20; ++i)
        sprite("tank_sprite_1", tank::art::enemy_shell, {(i * 9) % 26 + 0.5f, (i * 5) % 26 + 0.5f, 0},
               {0.6f, 0.6f});
    for (int i = 0; i < 8; ++i)
        sprite("tank_sprite_element", i, {(i * 3) % 24 + 1.0f, 20.0f, -1}, {0, 0});
    for (int i = 0; i < 6; ++i)
        sprite("tank_sprite_1", 21 + i % 4, {(i * 4) % 24 + 1.0f, 6.0f, -2}, {0, 0});
    // The side panels: a pad, fire, icons and counters.
    const char* labels[] = {"20", "3", "Level 12", "PAUSE"};
    for (int i = 0; i < 12; ++i) {
        GameObject& b = engine.create_object("button");
        b.add_ui({i < 6 ? -560.0f : 560.0f, -250.0f + (i % 6) * 100.0f}, {90, 90});
        b.add_sprite("ui", i % 6 == 0 ? kit::ui_art::fire : kit::ui_art::arrow_up + i % 4);
        b.add_button();
        if (i < 4) {
            GameObject& t = engine.create_object("text", &b);
            t.add_ui({0, -60}, {120, 40});
            t.add_text(labels[i], 28);
        }
        ++sprites;
    }
    return sprites;
}

void BM_OffscreenTankField(benchmark::State& state) {
    Engine engine;
    const int sprites = build_tank_field(engine);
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
// 0: a still camera; 15: the camera turned by 1.5 degrees, as during a shake.
BENCHMARK(BM_OffscreenTankField)->Arg(0)->Arg(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

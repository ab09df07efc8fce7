// The contact step with 1,000 colliders: a 13 by 13 tank field of brick quarters (26 x 26 = 676 static
// 1 x 1 boxes) with 324 kinematic bodies (tanks and shells) driving across it. The argument is the number
// of moving bodies: 324 makes the 1,000 colliders; 24 is a busy round of the tank game.
//
//   taskset -c 3 build/bench/contact_bench --benchmark_repetitions=20 --benchmark_report_aggregates_only=true
//
// BM_ContactStep times what the engine's contact step does per frame: bodies move by their velocity and
// the grid finds the pairs that began to overlap. BM_EngineFrame times a whole engine frame of the same
// scene with no behaviours, which adds the frame's own bookkeeping.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/contact_world.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"

namespace {

constexpr int kField = 26;                       // brick quarters per side
constexpr int kMovers = 1000 - kField * kField;  // 324
constexpr float kDt = 1.0f / 60.0f;

struct Scene {
    kb::Engine engine{1};
    std::vector<kb::GameObject*> colliders;
    std::vector<kb::GameObject*> movers;

    explicit Scene(int mover_count) {
        kb::GameObject& field = engine.create_object("Map");
        for (int row = 0; row < kField; ++row) {
            for (int col = 0; col < kField; ++col) {
                kb::GameObject& brick = engine.create_object("nomoveB_brick", &field);
                brick.set_position(kb::Vec2{static_cast<float>(col) + 0.5f, static_cast<float>(row) + 0.5f});
                brick.add_box_collider({1.0f, 1.0f});
                colliders.push_back(&brick);
            }
        }
        kb::Random& random = engine.random();
        for (int i = 0; i < mover_count; ++i) {
            bool shell = i % 3 == 0;
            kb::GameObject& m = engine.create_object(shell ? "shell" : "enemy");
            m.set_position(kb::Vec2{random.range(0.0f, static_cast<float>(kField)),
                                    random.range(0.0f, static_cast<float>(kField))});
            if (shell)
                m.add_circle_collider(0.15f);
            else
                m.add_box_collider({0.9f, 0.9f});
            float speed = shell ? 8.0f : 2.0f;
            // Tanks and shells move along one axis at a time, as on the field.
            m.add_body(kb::BodyType::kinematic).velocity =
                random.range(0, 2) == 0 ? kb::Vec2{random.range(0, 2) ? speed : -speed, 0.0f}
                                        : kb::Vec2{0.0f, random.range(0, 2) ? speed : -speed};
            colliders.push_back(&m);
            movers.push_back(&m);
        }
    }

    /// Turns movers round at the field's edges so the scene stays the same size.
    void keep_inside() {
        for (kb::GameObject* m : movers) {
            kb::Vec3 p = m->position();
            kb::Body& b = *m->body();
            if ((p.x < 0.0f && b.velocity.x < 0.0f) || (p.x > kField && b.velocity.x > 0.0f))
                b.velocity.x = -b.velocity.x;
            if ((p.y < 0.0f && b.velocity.y < 0.0f) || (p.y > kField && b.velocity.y > 0.0f))
                b.velocity.y = -b.velocity.y;
        }
    }
};

void BM_ContactStep(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    kb::ContactWorld world;
    std::size_t began = 0;
    for (auto _ : state) {
        for (kb::GameObject* m : scene.movers) {
            kb::Vec3 p = m->position();
            kb::Vec2 v = m->body()->velocity;
            m->set_position(kb::Vec3{p.x + v.x * kDt, p.y + v.y * kDt, p.z});
        }
        began += world.step(scene.colliders).size();
        scene.keep_inside();
    }
    state.counters["colliders"] = static_cast<double>(scene.colliders.size());
    state.counters["begins_per_step"] =
        benchmark::Counter(static_cast<double>(began) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ContactStep)->Arg(kMovers)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_EngineFrame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.engine.frame(kDt);
        scene.keep_inside();
    }
    state.counters["colliders"] = static_cast<double>(scene.colliders.size());
}
BENCHMARK(BM_EngineFrame)->Arg(kMovers)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

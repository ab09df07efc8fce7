// The contact step at 250, 1,000, 4,000 and 16,000 colliders. The scene keeps one density at every size:
// a square field of brick quarters (static 1 x 1 boxes; 26 x 26 = 676 of them at 1,000 colliders) with
// kinematic tanks and shells (a third of them) driving across it, the rest of the colliders. The argument
// is the number of colliders, so `per_collider` should stay flat as it grows.
//
//   taskset -c 3 build/bench/contact_bench --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
//
// BM_ContactStep times what the engine's contact step does per frame: bodies move by their velocity and
// the broad phase finds the pairs that began to overlap. BM_EngineFrame times a whole engine frame of the
// same scene with no behaviours, which adds the frame's own bookkeeping.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/core/contact_world.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
// Brick quarters per side of the field at 1,000 colliders; the side grows with the square root of the count.
constexpr double kSideAtThousand = 26.0;

struct Scene {
    kb::Engine engine{1};
    std::vector<kb::GameObject*> colliders;
    std::vector<kb::GameObject*> movers;
    int side = 0;

    explicit Scene(int collider_count) {
        side = static_cast<int>(std::lround(kSideAtThousand * std::sqrt(collider_count / 1000.0)));
        const int mover_count = collider_count - side * side;
        kb::GameObject& field = engine.create_object("Map");
        for (int row = 0; row < side; ++row) {
            for (int col = 0; col < side; ++col) {
                kb::GameObject& brick = engine.create_object("nomoveB_brick", &field);
                brick.set_position(kb::Vec2{static_cast<float>(col) + 0.5f, static_cast<float>(row) + 0.5f});
                brick.add_box_collider({1.0f, 1.0f});
                colliders.push_back(&brick);
            }
        }
        kb::Random& random = engine.random();
        const float extent = static_cast<float>(side);
        for (int i = 0; i < mover_count; ++i) {
            bool shell = i % 3 == 0;
            kb::GameObject& m = engine.create_object(shell ? "shell" : "enemy");
            m.set_position(kb::Vec2{random.range(0.0f, extent), random.range(0.0f, extent)});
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
        const float extent = static_cast<float>(side);
        for (kb::GameObject* m : movers) {
            kb::Vec3 p = m->position();
            kb::Body& b = *m->body();
            if ((p.x < 0.0f && b.velocity.x < 0.0f) || (p.x > extent && b.velocity.x > 0.0f))
                b.velocity.x = -b.velocity.x;
            if ((p.y < 0.0f && b.velocity.y < 0.0f) || (p.y > extent && b.velocity.y > 0.0f))
                b.velocity.y = -b.velocity.y;
        }
    }
};

void count_colliders(benchmark::State& state, const Scene& scene) {
    const auto n = static_cast<double>(scene.colliders.size());
    state.counters["colliders"] = n;
    // Seconds per collider and step: flat when the cost grows only with the count.
    state.counters["per_collider"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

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
    count_colliders(state, scene);
    state.counters["begins_per_step"] =
        benchmark::Counter(static_cast<double>(began) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ContactStep)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

void BM_EngineFrame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.engine.frame(kDt);
        scene.keep_inside();
    }
    count_colliders(state, scene);
}
BENCHMARK(BM_EngineFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Recorded runs of the contact step: seeded scenes of static and moving colliders that move, hide, show,
// turn and jump about for a few hundred steps. Every step's begun pairs are checked against an all-pairs
// search, and the whole run's events (which pairs, in which step, in which order) against a digest
// recorded from an earlier broad phase, so a new broad phase must report exactly the same events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/contact_world.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"

namespace kb {
namespace {

// One seeded scene and the events it must produce. The seed fixes the whole run, so changing any
// other input field, or the order of the random draws in play(), makes the recorded count and
// digest invalid.
struct RecordedRun {
    const char* what;
    std::uint64_t seed;
    int statics;
    int movers;
    float extent;       // the field's side in world units
    int churn_percent;  // chance per step that one collider is hidden, shown, switched off or on, or jumps
    bool turn_and_scale;
    int steps;
    // Recorded from an earlier broad phase.
    std::size_t begins;
    std::uint64_t digest;
};

struct RunResult {
    std::size_t begins = 0;
    // The starting value is part of the recorded digests; with another one, none of them would
    // match.
    std::uint64_t digest = 1469598103934665603ull;
    std::string mismatch;  // the first step whose begun pairs differ from the all-pairs search
};

// Feeds the eight bytes of v into h, lowest first, by shifts, so the result does not depend on the
// machine's byte order. Multiplying after each xor makes the order of the values count, and the
// unsigned product simply wraps.
void mix(std::uint64_t& h, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xffu;
        h *= 1099511628211ull;
    }
}

using Pair = std::pair<std::uint64_t, std::uint64_t>;

/// The overlapping pairs by testing every pair, as (lower id, higher id).
std::set<Pair> all_pairs(const std::vector<GameObject*>& objects) {
    std::set<Pair> out;
    std::vector<GameObject*> live;
    for (GameObject* o : objects) {
        const Collider* c = o->collider();
        if (!c || !c->enabled || !o->active_in_hierarchy())
            continue;
        const Aabb box = ContactWorld::bounds(*o);
        // A box with an infinite or NaN edge takes no part in the search, so the contact step is
        // expected to report nothing for such an object either.
        if (!std::isfinite(box.min.x) || !std::isfinite(box.max.x) || !std::isfinite(box.min.y) ||
            !std::isfinite(box.max.y))
            continue;
        live.push_back(o);
    }
    // An object without a body counts as static, just like one with a static body. Two such
    // objects are never paired, while kinematic and dynamic ones count as moving.
    auto moving = [](const GameObject* o) { return o->body() && o->body()->type != BodyType::static_body; };
    for (std::size_t i = 0; i < live.size(); ++i) {
        for (std::size_t j = i + 1; j < live.size(); ++j) {
            if (!moving(live[i]) && !moving(live[j]))
                continue;
            if (ContactWorld::overlap(*live[i], *live[j])) {
                const std::uint64_t a = live[i]->id(), b = live[j]->id();
                out.emplace(std::min(a, b), std::max(a, b));
            }
        }
    }
    return out;
}

RunResult play(const RecordedRun& r) {
    Engine engine(r.seed);
    Random& random = engine.random();
    std::vector<GameObject*> objects;
    std::vector<GameObject*> movers;
    GameObject& field = engine.create_object("field");
    if (r.turn_and_scale)
        field.local_scale = {1.5f, 1.5f, 1.0f};
    // Statics are placed in the field's local units. With an extent of 24 and a scale of 1.5 the
    // inner side is 16, and 16 * 1.5 = 24 covers the same area as the movers.
    const float inner = r.turn_and_scale ? r.extent / 1.5f : r.extent;
    for (int i = 0; i < r.statics; ++i) {
        GameObject& o = engine.create_object("static", &field);
        o.local_position = {random.range(0.0f, inner), random.range(0.0f, inner), 0.0f};
        // The integer range leaves out its upper end, as the index into objects further down
        // relies on, so about one static in four becomes a circle.
        if (random.range(0, 4) == 0)
            o.add_circle_collider(random.range(0.2f, 0.6f));
        else
            o.add_box_collider({random.range(0.3f, 1.5f), random.range(0.3f, 1.5f)});
        if (r.turn_and_scale)
            o.local_rotation = 90.0f * static_cast<float>(random.range(0, 4));
        // About one static in five gets an explicit static body, to check that it is treated like
        // those with no body at all.
        if (random.range(0, 5) == 0)
            o.add_body(BodyType::static_body);
        objects.push_back(&o);
    }
    for (int i = 0; i < r.movers; ++i) {
        GameObject& o = engine.create_object("mover");
        o.set_position(Vec2{random.range(0.0f, r.extent), random.range(0.0f, r.extent)});
        if (i % 3 == 0)
            o.add_circle_collider(random.range(0.1f, 0.5f), {random.range(-0.2f, 0.2f), 0.0f});
        else
            o.add_box_collider({random.range(0.4f, 1.2f), random.range(0.4f, 1.2f)});
        // Engine frames are not run here: the loop below moves kinematic and dynamic bodies alike
        // by their velocity, so gravity plays no part.
        o.add_body(i % 7 == 0 ? BodyType::dynamic : BodyType::kinematic).velocity = {
            random.range(-6.0f, 6.0f), random.range(-6.0f, 6.0f)};
        objects.push_back(&o);
        movers.push_back(&o);
    }

    ContactWorld world;
    RunResult run;
    // The pairs that overlapped in the previous step. It starts empty, so overlaps present in step
    // 0 count as begun.
    std::set<Pair> before;
    const float dt = 1.0f / 60.0f;
    for (int step = 0; step < r.steps; ++step) {
        for (GameObject* m : movers) {
            Vec3 p = m->position();
            // A copy taken before any turn, so a mover past the edge goes one more step outwards
            // and comes back from the next step on. Turning only while it heads outwards keeps it
            // from flipping again on the way back.
            Vec2 v = m->body()->velocity;
            if ((p.x < 0.0f && v.x < 0.0f) || (p.x > r.extent && v.x > 0.0f))
                m->body()->velocity.x = -v.x;
            if ((p.y < 0.0f && v.y < 0.0f) || (p.y > r.extent && v.y > 0.0f))
                m->body()->velocity.y = -v.y;
            m->set_position(Vec3{p.x + v.x * dt, p.y + v.y * dt, p.z});
        }
        // At most one change per step: with 60 percent over 400 steps, about 240 steps have one.
        // At 0 the condition never holds.
        if (random.range(0, 100) < r.churn_percent) {
            GameObject* o =
                objects[static_cast<std::size_t>(random.range(0, static_cast<int>(objects.size())))];
            switch (random.range(0, 6)) {
                case 0:
                    o->set_active(!o->active_self());
                    break;
                case 1:
                    o->collider()->enabled = !o->collider()->enabled;
                    break;
                case 2:
                    // The statics are children of the field, so this hides or shows them all in a
                    // single step.
                    field.set_active(!field.active_self());
                    break;
                case 3:
                    o->set_position(Vec2{random.range(0.0f, r.extent), random.range(0.0f, r.extent)});
                    break;
                case 4:
                    // Far outside the field: the grid must widen its cells, and still find everything.
                    o->set_position(Vec2{r.extent * 40.0f, -r.extent * 30.0f});
                    break;
                default:
                    // In runs without turning this case changes nothing.
                    if (r.turn_and_scale)
                        o->local_rotation += 90.0f;
                    break;
            }
        }
        const auto began = world.step(objects);
        const std::set<Pair> now = all_pairs(objects);
        std::set<Pair> expected;
        for (const Pair& p : now)
            if (!before.count(p))
                expected.insert(p);
        std::set<Pair> got;
        for (const auto& [a, b] : began) {
            // The ids go in as reported, without sorting them, while the expected pairs hold the
            // lower id first. A pair reported the wrong way round therefore shows up as a
            // mismatch.
            got.emplace(a->id(), b->id());
            mix(run.digest, static_cast<std::uint64_t>(step));
            mix(run.digest, a->id());
            mix(run.digest, b->id());
        }
        if (got != expected && run.mismatch.empty())
            run.mismatch = "step " + std::to_string(step) + ": " + std::to_string(got.size()) + " begun, " +
                           std::to_string(expected.size()) + " expected";
        // Counts the reported list and not the set, so a pair reported twice in one step would
        // raise the total.
        run.begins += began.size();
        before = now;
    }
    return run;
}

// GoogleTest finds this by its argument type and prints the run's name in place of the raw bytes
// of the struct.
void PrintTo(const RecordedRun& r, std::ostream* os) {
    *os << r.what;
}

class RecordedContactTest : public ::testing::TestWithParam<RecordedRun> {};

TEST_P(RecordedContactTest, SameEventsAsRecorded) {
    const RecordedRun& r = GetParam();
    const RunResult run = play(r);
    EXPECT_EQ(run.mismatch, "") << r.what;
    EXPECT_EQ(run.begins, r.begins) << r.what;
    EXPECT_EQ(run.digest, r.digest) << r.what << ": 0x" << std::hex << run.digest;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RecordedContactTest,
    ::testing::Values(
        RecordedRun{"sparse field", 1, 60, 20, 30.0f, 0, false, 300, 76, 0x8b44733fb62a022cull},
        RecordedRun{"dense field", 2, 400, 200, 20.0f, 0, false, 240, 8902, 0x4e82d806e6991cd9ull},
        RecordedRun{"movers only", 3, 0, 300, 15.0f, 0, false, 240, 8230, 0x73586a9ea9c73f0aull},
        RecordedRun{"hiding and jumping", 4, 300, 120, 18.0f, 60, false, 400, 8415, 0x5ba3dd8b159b1085ull},
        RecordedRun{"turned and scaled", 5, 250, 100, 24.0f, 40, true, 300, 3370, 0xfff520afe86a8cacull},
        RecordedRun{"one mover", 6, 500, 1, 10.0f, 10, false, 300, 147, 0xe757cec94bdf7d3bull}));

}  // namespace
}  // namespace kb

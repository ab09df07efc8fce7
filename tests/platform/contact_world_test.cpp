/*
 * Checks when overlapping colliders are reported, at two levels. Fixture tests run whole engine
 * frames and read the contact calls that probes write to a shared journal; the others call
 * ContactWorld directly, with a list of objects they move by hand. In both, a pair is reported in
 * the step in which its overlap starts and again only after the overlap has ended, so what a world
 * remembers from its earlier steps matters as much as the geometry. The remaining tests cover the
 * shape tests, scaled bounds, queries and changes to static colliders between steps.
 */
#include "platform/core/contact_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/probe.h"

namespace kb {
namespace {

using test::hooks_of;
using test::Journal;
using test::Probe;
using Hooks = std::vector<std::string>;

constexpr float kDt = 1.0f / 60.0f;

/// A kinematic "tank" driving right at 3 units per second from x = 0 through a static 1 x 1 "wall" at
/// x = 5: they overlap while the tank is between x = 4 and x = 6.
class ContactTest : public ::testing::Test {
  protected:
    // The wall gets no body and so counts as static; the tank's kinematic body is what lets the
    // pair be reported. Both start with a probe, so either side's calls end up in the journal.
    ContactTest() {
        tank.add<Probe>(journal);
        tank.add_box_collider({1, 1});
        tank.add_body(BodyType::kinematic).velocity = {3, 0};
        wall.add<Probe>(journal);
        wall.add_box_collider({1, 1});
        wall.set_position(Vec2{5, 0});
    }
    // Rounds to the nearest whole number of frames: 0.1 s gives 6. Without the added 0.5, a
    // product that falls just short of 6 would be cut to 5.
    void seconds(float s) {
        for (int i = 0, n = static_cast<int>(s * 60.0f + 0.5f); i < n; ++i)
            engine.frame(kDt);
    }
    int contacts_of(const std::string& name) {
        int n = 0;
        // rfind with position 0 looks at the start of the string only, so this counts the hooks
        // that begin with "contact:", whichever partner they name.
        for (const std::string& h : hooks_of(*journal, name))
            n += h.rfind("contact:", 0) == 0 ? 1 : 0;
        return n;
    }

    // The engine has to be declared before tank and wall, since members are initialised in this
    // order and both references are to objects the engine creates.
    Engine engine{3};
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    GameObject& tank = engine.create_object("tank");
    GameObject& wall = engine.create_object("wall");
};

TEST_F(ContactTest, BeginFiresOnceForBothSidesPerOverlapStart) {
    seconds(1.5f);  // x = 4.5: inside
    EXPECT_EQ(contacts_of("tank"), 1);
    EXPECT_EQ(contacts_of("wall"), 1);
    seconds(0.5f);  // still inside: no repeat
    EXPECT_EQ(contacts_of("tank"), 1);
    seconds(1.0f);  // x = 9: out
    tank.body()->velocity = {-3, 0};
    // Starting at x = 9, the tank enters the wall again at x = 6 after 1 s and stops the count at
    // 9 - 4.5 = 4.5, well inside.
    seconds(1.5f);  // back to x = 4.5: a new overlap
    EXPECT_EQ(contacts_of("tank"), 2);
    EXPECT_EQ(contacts_of("wall"), 2);
    // Each side is told the other.
    auto tank_hooks = hooks_of(*journal, "tank");
    auto wall_hooks = hooks_of(*journal, "wall");
    EXPECT_NE(std::find(tank_hooks.begin(), tank_hooks.end(), "contact:wall"), tank_hooks.end());
    EXPECT_NE(std::find(wall_hooks.begin(), wall_hooks.end(), "contact:tank"), wall_hooks.end());
}

TEST_F(ContactTest, BothSidesAreToldInTheSameFrame) {
    // The two starting values differ, so the comparison fails if neither handler runs.
    std::int64_t tank_frame = -1, wall_frame = -2;
    tank.get<Probe>()->on_contact = [&](GameObject&) { tank_frame = engine.time().frame_count; };
    wall.get<Probe>()->on_contact = [&](GameObject&) { wall_frame = engine.time().frame_count; };
    seconds(1.5f);
    EXPECT_EQ(tank_frame, wall_frame);
    EXPECT_GT(tank_frame, 0);
}

// One way of taking the wall out of play. The lambdas below capture nothing, which is what lets
// them convert to this plain function pointer.
struct HiddenCase {
    const char* what;
    void (*hide)(GameObject& wall, GameObject& field);
};

class HiddenContactTest : public ContactTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenContactTest, HiddenObjectsTakeNoPart) {
    GameObject& field = engine.create_object("field");
    // The wall is put under the field in every case, so that hiding the parent can be tested with
    // the same scene as the other two ways.
    wall.set_parent(&field);
    GetParam().hide(wall, field);
    // The tank gets to x = 4.5, where it would overlap the wall if the wall took part.
    seconds(1.5f);
    EXPECT_EQ(contacts_of("tank"), 0) << GetParam().what;
    EXPECT_EQ(contacts_of("wall"), 0) << GetParam().what;
    // Shown again while overlapping: that is an overlap start.
    wall.set_active(true);
    field.set_active(true);
    wall.collider()->enabled = true;
    tank.body()->velocity = {};
    seconds(0.1f);
    EXPECT_EQ(contacts_of("tank"), 1) << GetParam().what;
    EXPECT_EQ(contacts_of("wall"), 1) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HiddenContactTest,
    ::testing::Values(HiddenCase{"own flag", [](GameObject& w, GameObject&) { w.set_active(false); }},
                      HiddenCase{"parent hidden", [](GameObject&, GameObject& f) { f.set_active(false); }},
                      HiddenCase{"collider off",
                                 [](GameObject& w, GameObject&) { w.collider()->enabled = false; }}));

TEST_F(ContactTest, HidingDuringAnOverlapAndShowingAgainStartsANewOne) {
    seconds(1.5f);
    ASSERT_EQ(contacts_of("wall"), 1);
    // With the tank at rest inside the wall, hiding is the only thing that can end the overlap.
    tank.body()->velocity = {};
    wall.set_active(false);
    // Some frames must run while the wall is hidden. If it were hidden and shown again between two
    // steps, the contact step would see no gap.
    seconds(0.1f);
    wall.set_active(true);
    seconds(0.1f);
    EXPECT_EQ(contacts_of("wall"), 2);
    EXPECT_EQ(contacts_of("tank"), 2);
}

TEST_F(ContactTest, TwoStaticCollidersNeverMeet) {
    GameObject& other = engine.create_object("other_wall");
    other.add<Probe>(journal);
    other.add_box_collider({1, 1});
    // At 5.5 this wall overlaps the first by half a unit, yet neither has a moving body. The tank
    // starts at -10 and gets no further than -9.4, so it cannot add a contact of its own.
    other.set_position(Vec2{5.5f, 0});
    tank.set_position(Vec2{-10, 0});
    seconds(0.2f);
    EXPECT_EQ(contacts_of("wall"), 0);
    EXPECT_EQ(contacts_of("other_wall"), 0);
}

TEST_F(ContactTest, OneMoverOverlappingSeveralGetsOneCallPerPartner) {
    for (int i = 0; i < 3; ++i) {
        GameObject& brick = engine.create_object("brick" + std::to_string(i));
        brick.add<Probe>(journal);
        brick.add_box_collider({0.5f, 0.5f});
        // The bricks lie at x = -0.25, 0 and 0.25 and are 0.5 wide, so all three fit inside the
        // tank's box from -0.5 to 0.5. They also overlap one another, but as statics they are not
        // reported.
        brick.set_position(Vec2{-0.25f + 0.25f * static_cast<float>(i), 0.25f});
    }
    tank.body()->velocity = {};
    seconds(0.1f);
    // 0.1 s is 6 frames, hence six updates. The contacts follow the update of the first frame, in
    // the order in which the bricks were created, and do not come back in the later frames.
    EXPECT_EQ(hooks_of(*journal, "tank"),
              (Hooks{"awake", "start", "update", "contact:brick0", "contact:brick1", "contact:brick2",
                     "update", "update", "update", "update", "update"}));
}

TEST_F(ContactTest, KinematicPairsMeetAndHandlersMayDestroy) {
    GameObject& shell = engine.create_object("shell");
    shell.add<Probe>(journal);
    shell.add_circle_collider(0.2f);
    shell.add_body(BodyType::kinematic).velocity = {-3, 0};
    shell.set_position(Vec2{3, 0});
    // A plain reference would dangle once the shell is destroyed; this handle tests false instead.
    Ref<GameObject> shell_ref(&shell);
    // Each handler destroys its partner, so whichever runs first has already condemned the other
    // side. The second call must still arrive, and both objects must be gone in the end.
    tank.get<Probe>()->on_contact = [&](GameObject& other) { engine.destroy(other); };
    shell.get<Probe>()->on_contact = [&](GameObject& other) { engine.destroy(other); };
    seconds(1.0f);
    // The counts come from the journal, looked up by name, so they can still be read after both
    // objects are destroyed.
    EXPECT_EQ(contacts_of("shell"), 1);
    EXPECT_EQ(contacts_of("tank"), 1);
    EXPECT_FALSE(shell_ref);
    EXPECT_EQ(engine.find_any("tank"), nullptr);
}

TEST_F(ContactTest, DynamicBodyFallsOntoAFloor) {
    // The tank is stopped and moved away so that the ball is the only thing to touch the wall.
    tank.body()->velocity = {};
    tank.set_position(Vec2{-10, 0});
    GameObject& ball = engine.create_object("ball");
    ball.add<Probe>(journal);
    ball.add_circle_collider(0.5f);
    ball.add_body(BodyType::dynamic).gravity_scale = 1.0f;
    ball.set_position(Vec2{5, 3});  // the wall's top is at 0.5; the ball's bottom starts at 2.5
    seconds(0.5f);                  // falls about 1.2
    EXPECT_EQ(contacts_of("ball"), 0);
    // From 3, a fall of about 1.2 leaves the centre near 1.8 and the bottom near 1.3, still clear
    // of the wall's top at 0.5.
    EXPECT_LT(ball.position().y, 2.0f);
    seconds(0.3f);  // about 3.1 in all
    // The ball has to fall 2 units to reach the wall, which takes about 0.64 s, so the contact
    // comes within this second run.
    EXPECT_EQ(contacts_of("ball"), 1);
    EXPECT_EQ(contacts_of("wall"), 1);
}

TEST(ContactStepTest, OverlapsKeepTheirStateWhileStepsRunPastTheStepCounter) {
    // Far more steps than the pair table counts before it starts again: a lasting overlap begins once,
    // one that ended long ago begins anew.
    Engine engine;
    GameObject& wall = engine.create_object("wall");
    // The wall reaches from x = -2 to 2, so both movers fit on it. At -1 and 1 they are a full
    // unit apart and never make a pair with each other.
    wall.add_box_collider({4, 1});
    GameObject& resting = engine.create_object("resting");
    resting.add_box_collider({1, 1});
    resting.add_body(BodyType::kinematic);
    resting.set_position(Vec2{-1, 0});
    GameObject& visitor = engine.create_object("visitor");
    visitor.add_box_collider({1, 1});
    visitor.add_body(BodyType::kinematic);
    visitor.set_position(Vec2{1, 0});
    const std::vector<GameObject*> objects{&wall, &resting, &visitor};
    ContactWorld world;
    std::vector<std::pair<int, std::string>> begins;
    for (int step = 0; step < 140000; ++step) {
        // The visitor leaves at step 100 and returns at step 100000, so its old entry is 99,900
        // steps old by then. The resting object stays put and must not be reported a second time
        // in all 140,000 steps.
        if (step == 100)
            visitor.set_position(Vec2{1, 5});
        if (step == 100000)
            visitor.set_position(Vec2{1, 0});
        for (const auto& [a, b] : world.step(objects))
            begins.emplace_back(step, a->name() + "+" + b->name());
    }
    EXPECT_EQ(begins, (std::vector<std::pair<int, std::string>>{
                          {0, "wall+resting"}, {0, "wall+visitor"}, {100000, "wall+visitor"}}));
}

// Shapes ----------------------------------------------------------------------------------------------

struct ShapeCase {
    const char* what;
    bool a_circle;
    Vec2 a_size;  // box size, or (radius, 0) for a circle
    bool b_circle;
    Vec2 b_size;
    Vec2 b_at;
    float b_rotation;
    bool overlaps;
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// Both orders are tried, because a box against a circle may take a different path from a circle
// against a box and the answer must be the same.
TEST_P(ShapeTest, Overlap) {
    const ShapeCase& c = GetParam();
    Engine engine;
    GameObject& a = engine.create_object("a");
    GameObject& b = engine.create_object("b");
    if (c.a_circle)
        a.add_circle_collider(c.a_size.x);
    else
        a.add_box_collider(c.a_size);
    if (c.b_circle)
        b.add_circle_collider(c.b_size.x);
    else
        b.add_box_collider(c.b_size);
    b.set_position(c.b_at);
    b.set_rotation(c.b_rotation);
    EXPECT_EQ(ContactWorld::overlap(a, b), c.overlaps) << c.what;
    EXPECT_EQ(ContactWorld::overlap(b, a), c.overlaps) << c.what << " (swapped)";
}

// Touching does not count as overlapping. The turned 3 x 1 box reaches 1.5 down from 1.9 to 0.4,
// below the other box's top at 0.5; unturned it ends at 1.4. The circle cases work from the corner
// at (0.5, 0.5): from (0.8, 0.8) it is about 0.42 away, within the radius of 0.5, but from (0.9,
// 0.9) it is about 0.57, although the bounding boxes still overlap.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeTest,
    ::testing::Values(
        ShapeCase{"boxes apart by a hair", false, {1, 1}, false, {1, 1}, {1.01f, 0}, 0, false},
        ShapeCase{"boxes touching edges", false, {1, 1}, false, {1, 1}, {1, 0}, 0, false},
        ShapeCase{"boxes overlapping", false, {1, 1}, false, {1, 1}, {0.9f, 0.9f}, 0, true},
        ShapeCase{"tall box turned a quarter", false, {1, 1}, false, {3, 1}, {0, 1.9f}, 90, true},
        ShapeCase{"tall box not turned", false, {1, 1}, false, {3, 1}, {0, 1.9f}, 0, false},
        ShapeCase{"circles overlapping", true, {0.5f, 0}, true, {0.5f, 0}, {0.99f, 0}, 0, true},
        ShapeCase{"circles touching", true, {0.5f, 0}, true, {0.5f, 0}, {1, 0}, 0, false},
        ShapeCase{"circle near box corner", false, {1, 1}, true, {0.5f, 0}, {0.8f, 0.8f}, 0, true},
        ShapeCase{"circle past box corner", false, {1, 1}, true, {0.5f, 0}, {0.9f, 0.9f}, 0, false},
        ShapeCase{"circle inside box", false, {4, 4}, true, {0.1f, 0}, {1, -1}, 0, true}));

TEST(ContactShapeTest, CollidersScaleWithTheirObjects) {
    Engine engine;
    GameObject& parent = engine.create_object("parent");
    parent.local_scale = {2, 2, 1};
    GameObject& a = engine.create_object("a", &parent);
    a.add_box_collider({1, 1}, {0.5f, 0});  // world: 2 x 2 centred at (1, 0)
    GameObject& b = engine.create_object("b");
    b.add_box_collider({1, 1});
    // The left edge of b is at 2.4 - 0.5 = 1.9, just inside a's right edge at 2. If the parent's
    // scale were ignored, a would end at x = 1 and the two would not meet.
    b.set_position(Vec2{2.4f, 0});
    EXPECT_TRUE(ContactWorld::overlap(a, b));
    Aabb box = ContactWorld::bounds(a);
    EXPECT_FLOAT_EQ(box.min.x, 0.0f);
    EXPECT_FLOAT_EQ(box.max.x, 2.0f);
    EXPECT_FLOAT_EQ(box.max.y, 1.0f);
}

TEST(ContactQueryTest, OverlapQueriesSkipHiddenObjects) {
    Engine engine;
    GameObject& a = engine.create_object("a");
    a.add_box_collider({1, 1});
    GameObject& b = engine.create_object("b");
    b.add_box_collider({1, 1});
    b.set_position(Vec2{0.5f, 0});
    b.set_active(false);
    // The point lies in both boxes, a from -0.5 to 0.5 and b from 0 to 1 across, so b is missing
    // from the answer only because it is hidden.
    EXPECT_EQ(engine.overlap_point({0.2f, 0.2f}), (std::vector<GameObject*>{&a}));
    b.set_active(true);
    // The query box is centred on a's right edge at 0.5 and so reaches into both objects once b is
    // shown.
    EXPECT_EQ(engine.overlap_box({0.5f, 0}, {0.2f, 0.2f}), (std::vector<GameObject*>{&a, &b}));
}

// Static colliders between steps ----------------------------------------------------------------------

/// A resting kinematic "mover", 1 x 1 at the origin, and a static "wall" under a "frame" parent. Each case
/// changes the wall (or the list of objects) before some steps; the steps in which mover and wall began to
/// touch must follow the change at once, however the wall's place in the grid is kept between steps.
struct StaticChangeCase {
    const char* what;
    Vec2 wall_at;  // the wall's place in its frame, which starts at the origin
    // Called before each of the four steps. The cases leave step 0 alone, so that the world first
    // sees the scene as it was set up and later has to notice the change.
    void (*change)(int step, GameObject& frame, GameObject& wall, GameObject& other,
                   std::vector<GameObject*>& objects);
    // The expected step numbers and pair names, in order. A pair that stays in contact appears
    // once; a second entry means that the overlap ended in between.
    std::vector<std::pair<int, std::string>> begins;
};

void PrintTo(const StaticChangeCase& c, std::ostream* os) {
    *os << c.what;
}

class StaticChangeTest : public ::testing::TestWithParam<StaticChangeCase> {};

TEST_P(StaticChangeTest, BeginsFollowTheChange) {
    const StaticChangeCase& c = GetParam();
    Engine engine;
    GameObject& mover = engine.create_object("mover");
    mover.add_box_collider({1, 1});
    mover.add_body(BodyType::kinematic);
    GameObject& frame = engine.create_object("frame");
    GameObject& wall = engine.create_object("wall", &frame);
    wall.add_box_collider({1, 1});
    wall.local_position = {c.wall_at.x, c.wall_at.y, 0.0f};
    GameObject& other = engine.create_object("other");
    other.add_box_collider({1, 1});
    // The spare starts exactly where the wall does but is not in the list, so the world does not
    // see it until a case puts it there.
    other.set_position(Vec2{c.wall_at.x, c.wall_at.y});
    std::vector<GameObject*> objects{&mover, &wall};
    // One world for all four steps: what it keeps from one step to the next is the very thing
    // under test.
    ContactWorld world;
    std::vector<std::pair<int, std::string>> begins;
    for (int step = 0; step < 4; ++step) {
        c.change(step, frame, wall, other, objects);
        for (const auto& [a, b] : world.step(objects))
            begins.emplace_back(step, a->name() + "+" + b->name());
    }
    EXPECT_EQ(begins, c.begins);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StaticChangeTest,
    ::testing::Values(
        StaticChangeCase{"moved onto the mover",
                         {5, 0},
                         [](int step, GameObject&, GameObject& wall, GameObject&, std::vector<GameObject*>&) {
                             // From 5 to 0.5 the wall comes to overlap the mover by half a unit.
                             if (step == 2)
                                 wall.set_position(Vec2{0.5f, 0});
                         },
                         {{2, "mover+wall"}}},
        StaticChangeCase{
            "its parent moved",
            {5, 0},
            [](int step, GameObject& frame, GameObject&, GameObject&, std::vector<GameObject*>&) {
                // Only the frame moves here; the wall's local position stays at 5. In the world it
                // goes to 5 - 4.5 = 0.5, back to 5 and again to 0.5, which makes two separate
                // overlaps. Comparing local positions alone would miss them.
                if (step == 1)
                    frame.set_position(Vec2{-4.5f, 0});
                if (step == 2)
                    frame.set_position(Vec2{0, 0});
                if (step == 3)
                    frame.set_position(Vec2{-4.5f, 0});
            },
            {{1, "mover+wall"}, {3, "mover+wall"}}},
        StaticChangeCase{"grown where it stands",
                         {1.2f, 0},
                         [](int step, GameObject&, GameObject& wall, GameObject&, std::vector<GameObject*>&) {
                             // The centre stays at 1.2, but the left edge goes from 0.7 to 0.2 and
                             // so crosses the mover's right edge at 0.5. A change of size has to
                             // be noticed even when the position is the same.
                             if (step == 2)
                                 wall.collider()->size = {2, 1};
                         },
                         {{2, "mover+wall"}}},
        // At (0.9, 0.9) the boxes share a corner, but a circle in the wall's box does not reach the mover.
        StaticChangeCase{"a box turned to a circle of the same box and back",
                         {0.9f, 0.9f},
                         [](int step, GameObject&, GameObject& wall, GameObject&, std::vector<GameObject*>&) {
                             // The circle has the same bounding box as the square it replaces, so
                             // the bounds alone do not show the change. The overlap ends at step 1
                             // because the mover's corner is about 0.57 from the centre, more than
                             // the radius of 0.5, and begins anew with the box at step 2.
                             if (step == 1)
                                 wall.add_circle_collider(0.5f);
                             if (step == 2)
                                 wall.add_box_collider({1, 1});
                         },
                         {{0, "mover+wall"}, {2, "mover+wall"}}},
        StaticChangeCase{
            "left out of a step",
            {0.5f, 0},
            [](int step, GameObject&, GameObject& wall, GameObject&, std::vector<GameObject*>& objects) {
                // The wall is last in the list, so this takes it out for one step without touching
                // the object itself. Being absent ends the overlap, and its return counts as a new
                // one.
                if (step == 1)
                    objects.pop_back();
                if (step == 2)
                    objects.push_back(&wall);
            },
            {{0, "mover+wall"}, {2, "mover+wall"}}},
        StaticChangeCase{"switched off and on",
                         {0.5f, 0},
                         [](int step, GameObject&, GameObject& wall, GameObject&, std::vector<GameObject*>&) {
                             // Turns the collider off at step 1 and on again at step 2. The wall
                             // neither moves nor leaves the list, so the flag alone has to end the
                             // overlap.
                             if (step == 1 || step == 2)
                                 wall.collider()->enabled = step == 2;
                         },
                         {{0, "mover+wall"}, {2, "mover+wall"}}},
        StaticChangeCase{
            "another just like it in its place",
            {0.5f, 0},
            [](int step, GameObject&, GameObject&, GameObject& other, std::vector<GameObject*>& objects) {
                // The replacement has the same box at the same place, so only the identity of the
                // object tells the two apart. The overlap with the wall ends and one with the
                // other object begins in the same step.
                if (step == 2)
                    objects.back() = &other;
            },
            {{0, "mover+wall"}, {2, "mover+other"}}},
        StaticChangeCase{
            "a second one added",
            {5, 0},
            [](int step, GameObject&, GameObject&, GameObject& other, std::vector<GameObject*>& objects) {
                // The first wall stays at 5, out of reach. The new one, half a unit to the left of
                // the mover, has to be found although the list has grown since the step before.
                if (step == 1) {
                    other.set_position(Vec2{-0.5f, 0});
                    objects.push_back(&other);
                }
            },
            {{1, "mover+other"}}}));

TEST(ContactStepTest, MoversFarOutsideTheGridStillMeet) {
    // The grid is laid out over the scene and kept while the scene stays inside it; two movers that jump
    // far out of it, come back and jump out again must meet each time, and the static they left too.
    Engine engine;
    GameObject& near = engine.create_object("near");
    near.add_box_collider({1, 1});
    // At x = 0.5 this static overlaps a when a is at the origin, but not b, whose home place is up
    // at y = 5.
    near.set_position(Vec2{0.5f, 0});
    GameObject& a = engine.create_object("a");
    a.add_box_collider({1, 1});
    a.add_body(BodyType::kinematic);
    GameObject& b = engine.create_object("b");
    b.add_box_collider({1, 1});
    b.add_body(BodyType::kinematic);
    const std::vector<GameObject*> objects{&near, &a, &b};
    ContactWorld world;
    std::vector<std::pair<int, std::string>> begins;
    for (int step = 0; step < 4; ++step) {
        // Odd steps are far out, even ones at home. Out there a and b lie half a unit apart and
        // overlap; at home a meets the static instead. Each change ends the other overlap, so
        // every step begins exactly one pair.
        const bool out = step % 2 == 1;
        a.set_position(out ? Vec2{5000, -3000} : Vec2{0, 0});
        b.set_position(out ? Vec2{5000.5f, -3000} : Vec2{0.5f, 5});
        for (const auto& [p, q] : world.step(objects))
            begins.emplace_back(step, p->name() + "+" + q->name());
    }
    EXPECT_EQ(begins, (std::vector<std::pair<int, std::string>>{
                          {0, "near+a"}, {1, "a+b"}, {2, "near+a"}, {3, "a+b"}}));
}

TEST(ContactStepTest, TheOrderOfTheObjectsGivenDoesNotChangeTheBegunPairs) {
    Engine engine(7);
    Random& random = engine.random();
    std::vector<GameObject*> objects;
    for (int i = 0; i < 120; ++i) {
        GameObject& o = engine.create_object("o" + std::to_string(i));
        o.set_position(Vec2{random.range(0.0f, 12.0f), random.range(0.0f, 12.0f)});
        o.add_box_collider({random.range(0.3f, 1.5f), random.range(0.3f, 1.5f)});
        // Every second object gets a moving body, so the scene has moving pairs, mixed pairs and
        // static pairs, the last of which must not be reported.
        if (i % 2 == 0)
            o.add_body(BodyType::kinematic).velocity = {random.range(-5.0f, 5.0f), random.range(-5.0f, 5.0f)};
        objects.push_back(&o);
    }
    std::vector<GameObject*> reversed(objects.rbegin(), objects.rend());
    // Two worlds, because each one remembers its own overlaps; a single world stepped twice would
    // find nothing new the second time.
    ContactWorld in_order, backwards;
    for (int step = 0; step < 60; ++step) {
        // Objects are moved once per round, before both steps, so the two worlds look at the same
        // scene and differ only in the order of their lists.
        for (GameObject* o : objects) {
            if (const Body* b = o->body())
                o->set_position(
                    Vec2{o->position().x + b->velocity.x / 60.0f, o->position().y + b->velocity.y / 60.0f});
        }
        // The results are compared as they come, without sorting here, so any order the pairs are
        // reported in must not depend on the order of the list.
        const ContactWorld::Pairs expected = in_order.step(objects);
        EXPECT_EQ(backwards.step(reversed), expected) << "step " << step;
    }
}

}  // namespace
}  // namespace kb

/*
 * Drives a whole Engine through hand-stepped frames and checks what happened and in which order.
 * Probes append their hooks to a shared journal, which tests read back by object name; other tests
 * use small local behaviours that write to a list or a counter. Creation and state changes are
 * made directly between frames or from inside callbacks, and the difference matters: a change
 * asked for during a frame often shows only at that frame's end. Tests therefore check both before
 * and after the frame that applies it. Scene tests start from a loaded screen named First.
 */
#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/probe.h"

namespace kb {
namespace {

using test::hooks_of;
using test::Journal;
using test::Probe;
using test::Singleton;
using Hooks = std::vector<std::string>;

// Sixty frames make one second of unscaled time, so frame counts below convert to seconds by
// dividing by 60.
constexpr float kDt = 1.0f / 60.0f;

// GoogleTest builds a new fixture for each test, so objects, scenes, templates and time start
// afresh. Static state such as Singleton::instances does not, which is why tests that fill it also
// remove the object and run a frame before they end.
class EngineTest : public ::testing::Test {
  protected:
    // Adding the probe already journals "awake", before any frame runs. The journal is read by
    // object name, so names must differ within a test where the hooks are to be told apart.
    GameObject& probed(const std::string& name, GameObject* parent = nullptr) {
        GameObject& o = engine.create_object(name, parent);
        o.add<Probe>(journal);
        return o;
    }
    // Dereferences the result of get, so the object must have come from probed() or been given a
    // Probe some other way.
    Probe& probe_of(GameObject& o) { return *o.get<Probe>(); }
    // Passes the same real time each frame; how far scaled time moves depends on the time scale
    // set beforehand.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(kDt);
    }

    Engine engine{7};
    // Held apart from the objects, so the hooks of a removed object, its final "destroy" included,
    // can still be read.
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

// Frame order -----------------------------------------------------------------------------------------

/// Everything a frame does, in one frame, recorded in the order it ran.
TEST_F(EngineTest, OneFrameRunsItsStepsInTheDocumentedOrder) {
    using Order = std::shared_ptr<std::vector<std::string>>;
    // Captured by value in the callbacks below and copied into the behaviours: the engine is a
    // fixture member and outlives the locals of the test body, so whatever it still holds needs
    // its own share of the list.
    Order order = std::make_shared<std::vector<std::string>>();
    engine.scenes().add_part("Next", [order](Engine&) { order->push_back("scene built"); });
    engine.add_poller([order] { order->push_back("poll"); });

    // Started in the first frame; in the second it moves the wall onto the mover, removes itself and asks
    // for a scene, while its sequence runs its due step and then its end-of-frame step.
    struct Director : Behaviour {
        Order order;
        std::string_view class_name() const override { return "Director"; }
        void start() override { start_sequence(run()); }
        void update() override {
            // The first frame runs updates while frame_count is still 0. Returning here keeps the
            // move, the removal and the scene request for the second frame, the one whose order is
            // checked.
            if (engine().time().frame_count == 0)
                return;
            order->push_back("update");
            // The mover is created at the origin and the wall waits at x = 10, so they first touch
            // after this move. The contact is therefore found in the same frame, after updates and
            // sequences.
            engine().find("wall")->set_position(Vec2{0, 0});
            // Asked for before the sequence resumes, yet both of its remaining steps still run:
            // removal waits for the end of the frame, and a behaviour marked for removal keeps its
            // sequences until then.
            engine().destroy(game_object());
            engine().load_scene("Next");
        }
        void on_destroy() override { order->push_back("destroy"); }
        Sequence run() {
            // start() runs the sequence up to this wait in the first frame; the rest resumes in
            // the second, after that frame's updates.
            co_await WaitNextFrame{};
            order->push_back("sequence");
            co_await WaitEndOfFrame{};
            order->push_back("end of frame");
        }
    };
    struct Newcomer : Behaviour {
        Order order;
        std::string_view class_name() const override { return "Newcomer"; }
        void start() override { order->push_back("start"); }
        void on_contact_begin(GameObject&) override { order->push_back("contact"); }
    };
    engine.create_object("director").add<Director>().order = order;
    GameObject& wall = engine.create_object("wall");
    wall.add_box_collider();
    wall.set_position(Vec2{10, 0});

    GameObject& button = engine.create_object("button");
    button.add_ui({0, 0}, {100, 100});
    // The press comes before the start step, so the mover made here starts in the same frame. An
    // object made during an update has to wait for the next one.
    button.add_button().on_press = [this, order] {
        order->push_back("press");
        GameObject& mover = engine.create_object("mover");
        mover.add<Newcomer>().order = order;
        mover.add_box_collider();
        mover.add_body(BodyType::kinematic);
    };

    engine.frame(kDt);
    // Drops the entry the poller made in the first frame, leaving the second frame's steps alone
    // in the list.
    order->clear();
    // Queued between frames and handled when the next one begins. The point lies on the button at
    // UI position (0, 0); its x of 480 is half of the default screen width of 960.
    engine.input().queue(PointerEvent{PointerEventKind::down, 0, {480, 270}});
    engine.frame(kDt);
    EXPECT_EQ(*order, (Hooks{"press", "poll", "start", "update", "sequence", "contact", "end of frame",
                             "destroy", "scene built"}));
}

// The same tail of the frame without input, physics or scenes. Here the removal is asked for in
// the end-of-frame step itself, the latest of the recorded steps before removal, and still takes
// effect in that frame.
TEST_F(EngineTest, SequencesAndEndOfFrameRunBetweenUpdatesAndRemoval) {
    auto order = std::make_shared<std::vector<std::string>>();
    struct Waiter : Behaviour {
        std::shared_ptr<std::vector<std::string>> order;
        std::string_view class_name() const override { return "Waiter"; }
        void start() override { start_sequence(run()); }
        void update() override { order->push_back("update"); }
        void on_destroy() override { order->push_back("destroy"); }
        Sequence run() {
            co_await WaitNextFrame{};
            order->push_back("sequence");
            co_await WaitEndOfFrame{};
            order->push_back("end of frame");
            engine().destroy(game_object());
        }
    };
    GameObject& o = engine.create_object("waiter");
    o.add<Waiter>().order = order;
    engine.frame(kDt);
    // The sequence has already started but stands at its first wait, so the first frame records
    // the update alone.
    EXPECT_EQ(*order, (Hooks{"update"}));
    order->clear();
    engine.frame(kDt);
    EXPECT_EQ(*order, (Hooks{"update", "sequence", "end of frame", "destroy"}));
    EXPECT_EQ(engine.find_any("waiter"), nullptr);
}

// Start and update ------------------------------------------------------------------------------------

TEST_F(EngineTest, AwakeAtCreationStartBeforeTheFirstUpdate) {
    GameObject& a = probed("a");
    EXPECT_EQ(hooks_of(*journal, "a"), (Hooks{"awake"}));
    frames(2);
    EXPECT_EQ(hooks_of(*journal, "a"), (Hooks{"awake", "start", "update", "update"}));
    (void)a;
}

// The start step comes before the updates, so a child made in an update has missed it. It gets
// awake at once, then start and update together in the following frame.
TEST_F(EngineTest, ObjectMadeDuringUpdateStartsAndUpdatesFromTheNextFrame) {
    GameObject& spawner = probed("spawner");
    bool spawned = false;
    probe_of(spawner).on_update = [&](Probe&) {
        // Without this guard the spawner would make another "child" in the second frame, and its
        // awake would be mixed into the hooks read by that name.
        if (!spawned) {
            spawned = true;
            probed("child");
        }
    };
    frames(1);
    EXPECT_EQ(hooks_of(*journal, "child"), (Hooks{"awake"}));
    frames(1);
    EXPECT_EQ(hooks_of(*journal, "child"), (Hooks{"awake", "start", "update"}));
}

TEST_F(EngineTest, HiddenObjectStartsOnlyOnceShown) {
    GameObject& parent = engine.create_object("parent");
    probed("kid", &parent);
    // Hidden after awake but before the first frame. The kid is itself active; its parent's state
    // alone holds back start, and the three hidden frames leave no trace in the journal.
    parent.set_active(false);
    frames(3);
    EXPECT_EQ(hooks_of(*journal, "kid"), (Hooks{"awake"}));
    parent.set_active(true);
    frames(1);
    EXPECT_EQ(hooks_of(*journal, "kid"), (Hooks{"awake", "start", "update"}));
    // Hiding the kid directly stops its updates too: the two frames that follow add nothing to its
    // hooks.
    engine.find("kid")->set_active(false);
    frames(2);
    EXPECT_EQ(hooks_of(*journal, "kid"), (Hooks{"awake", "start", "update"}));
}

// Outside a template, awake runs as soon as a behaviour is added. Here the behaviour is added
// before the two parts exist, so a count of 2 shows that instantiate holds awake back until the
// builder has returned.
TEST_F(EngineTest, TemplateAwakeSeesTheWholeCopy) {
    struct CountChildren : Behaviour {
        int* seen;
        explicit CountChildren(int* s) : seen(s) {}
        std::string_view class_name() const override { return "CountChildren"; }
        void awake() override { *seen = static_cast<int>(game_object().children().size()); }
    };
    // Starts at -1 so that an awake that never ran differs from one that saw no children, which
    // would write 0.
    int seen = -1;
    engine.templates().add("Prefabs/thing", [&seen](Engine& e) -> GameObject& {
        GameObject& root = e.create_object("thing");
        root.add<CountChildren>(&seen);
        e.create_object("part_a", &root);
        e.create_object("part_b", &root);
        return root;
    });
    GameObject& holder = engine.create_object("holder");
    // The holder sits unrotated at the origin, so the position and rotation passed in read the
    // same in world and in local terms.
    GameObject* copy = engine.instantiate("Prefabs/thing", Vec3{2, 3, 0}, 90.0f, &holder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(copy->parent(), &holder);
    EXPECT_FLOAT_EQ(copy->position().x, 2.0f);
    EXPECT_FLOAT_EQ(copy->rotation(), 90.0f);

    // An unknown path yields null and a log entry, so callers must check the result before using
    // it.
    EXPECT_EQ(engine.instantiate("Prefabs/nothing"), nullptr);
    EXPECT_TRUE(engine.log().contains("Missing template: Prefabs/nothing"));
}

TEST_F(EngineTest, AddOnceKeepsTheFirstTemplateOfAPath) {
    auto named = [](const char* name) {
        return [name](Engine& e) -> GameObject& { return e.create_object(name); };
    };
    EXPECT_TRUE(engine.templates().add_once("Prefabs/shared", named("first")));
    // The refused call returns false and leaves the stored builder alone, as the name of the copy
    // shows below.
    EXPECT_FALSE(engine.templates().add_once("Prefabs/shared", named("second")));
    GameObject* copy = engine.instantiate("Prefabs/shared");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "first");
}

// Destruction -----------------------------------------------------------------------------------------

TEST_F(EngineTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    GameObject& killer = probed("killer");
    GameObject& victim = probed("victim");
    probed("victim_child", &victim);
    // A Ref turns empty once its object is removed, so it can be tested after the frame in which
    // the plain victim reference has become invalid.
    Ref<GameObject> ref(&victim);
    bool seen_after_destroy = false;
    probe_of(killer).on_update = [&](Probe&) {
        // The test of ref must come first: in later frames the victim is gone and the following
        // call would go through an empty reference. frame_count is 1 during the second frame, so
        // the first one passes with the victim untouched.
        if (ref && !ref->is_destroyed() && engine.time().frame_count == 1) {
            engine.destroy(*ref);
            // Still in memory for the rest of the frame, but no longer found by name.
            seen_after_destroy = ref.get() != nullptr && engine.find("victim") == nullptr;
        }
    };
    frames(1);
    EXPECT_TRUE(ref);
    frames(1);
    EXPECT_TRUE(seen_after_destroy);
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.find_any("victim"), nullptr);
    EXPECT_EQ(engine.find_any("victim_child"), nullptr);
    auto victim_hooks = hooks_of(*journal, "victim");
    EXPECT_EQ(victim_hooks.back(), "destroy");
    EXPECT_EQ(hooks_of(*journal, "victim_child").back(), "destroy");
    // Taken after the removal. Three more frames then add exactly three entries, one killer update
    // each; a call to the victim or its child would raise the total.
    std::size_t before = journal->size();
    frames(3);
    EXPECT_EQ(hooks_of(*journal, "victim"), victim_hooks) << "a removed object gets no further calls";
    EXPECT_EQ(journal->size(), before + 3);  // only the killer's updates
}

TEST_F(EngineTest, InstancesBecomesEmptyWhenItsObjectGoes) {
    GameObject& first = engine.create_object("first");
    first.add<Singleton>();
    GameObject& second = engine.create_object("second");
    // Adding a second one does not displace the first, and second stays out of the slot until make
    // is called for it after the first has gone.
    second.add<Singleton>();
    ASSERT_EQ(Singleton::instances.get(), first.get<Singleton>()) << "the first one made keeps the slot";
    engine.destroy(first);
    EXPECT_TRUE(Singleton::instances) << "still set until the end of the frame";
    frames(1);
    EXPECT_FALSE(Singleton::instances);
    EXPECT_EQ(Singleton::instances.get(), nullptr);
    EXPECT_TRUE(Singleton::instances.make(second.get<Singleton>()));
    // Empties the static slot again, so the next test that uses Singleton finds it free.
    engine.destroy(second);
    frames(1);
    EXPECT_FALSE(Singleton::instances);
}

// At a scale of 1 the delay of 0.5 s lasts about 30 frames. The first 25 use up 0.417 s, the 100
// frames at scale 0 add nothing, and 7 more bring the sum to 0.533 s, past the limit.
TEST_F(EngineTest, DelayedDestroyCountsScaledTime) {
    GameObject& o = engine.create_object("slow");
    Ref<GameObject> ref(&o);
    engine.destroy(o, 0.5f);
    frames(25);
    EXPECT_TRUE(ref);
    engine.time().time_scale = 0.0f;
    frames(100);
    EXPECT_TRUE(ref) << "time scale 0 holds a delayed removal";
    engine.time().time_scale = 1.0f;
    frames(7);
    EXPECT_FALSE(ref);
}

TEST_F(EngineTest, DestroyFromAnotherOnDestroyRemovesCleanly) {
    GameObject& keeper = engine.create_object("keeper");
    GameObject& label = probed("label", &keeper);
    GameObject& owner = probed("owner");
    Ref<GameObject> label_ref(&label);
    // Runs while the owner is being removed, so the label is marked for removal in the middle of
    // the removal step itself.
    probe_of(owner).on_destroyed = [&] { engine.destroy(label); };
    engine.destroy(owner);
    // Two frames, so the test holds whether the label goes in the same removal step or in the next
    // frame's.
    frames(2);
    EXPECT_FALSE(label_ref);
    // Removal must also take the label out of its parent's list; otherwise the surviving keeper
    // would hold a pointer to a freed child.
    EXPECT_TRUE(keeper.children().empty());
    EXPECT_EQ(hooks_of(*journal, "label").back(), "destroy");
}

// Time scale ------------------------------------------------------------------------------------------

TEST_F(EngineTest, TimeScaleZeroFreezesTimersAndMovement) {
    struct Timer : Behaviour {
        float timer = 0.0f;
        bool fired = false;
        std::string_view class_name() const override { return "Timer"; }
        void start() override { start_sequence(wait()); }
        void update() override { timer += delta_time(); }
        Sequence wait() {
            co_await WaitSeconds{0.1f};
            fired = true;
        }
    };
    GameObject& t = engine.create_object("timer");
    Timer& timer = t.add<Timer>();
    t.add_animator("walk");
    GameObject& mover = engine.create_object("mover");
    mover.add_body(BodyType::kinematic).velocity = {2.0f, 0.0f};
    GameObject& faller = engine.create_object("faller");
    faller.add_body(BodyType::dynamic).gravity_scale = 1.0f;

    engine.time().time_scale = 0.0f;
    const auto frames_before = engine.time().frame_count;
    // Two seconds of real time. The timer still starts and updates, but each step has a length of
    // 0, so the checks below can ask for exactly 0 rather than a near value.
    frames(120);
    EXPECT_EQ(engine.time().delta_time, 0.0f);
    EXPECT_FLOAT_EQ(engine.time().unscaled_delta_time, kDt);
    EXPECT_EQ(engine.time().frame_count, frames_before + 120);
    EXPECT_EQ(timer.timer, 0.0f);
    EXPECT_FALSE(timer.fired);
    EXPECT_EQ(t.animator()->time, 0.0f);
    EXPECT_EQ(mover.position().x, 0.0f);
    EXPECT_EQ(faller.position().y, 0.0f);
    EXPECT_EQ(faller.body()->velocity.y, 0.0f);

    engine.time().time_scale = 1.0f;
    // Eight frames are 0.133 s, enough for the wait of 0.1 s. A mover at 2 units per second covers
    // about 0.267 units in that time, and the faller has begun to drop.
    frames(8);
    EXPECT_TRUE(timer.fired);
    EXPECT_GT(timer.timer, 0.1f);
    EXPECT_GT(t.animator()->time, 0.1f);
    EXPECT_NEAR(mover.position().x, 2.0f * 8 * kDt, 1e-4);
    EXPECT_LT(faller.position().y, 0.0f);
}

// Halving or doubling these floats changes only the exponent and rounds nothing, so exact
// comparison is right here: 0.02f times 2 is precisely 0.04f.
TEST_F(EngineTest, FrameTimeIsTheRealTimeTimesTheScaleAsAFloat) {
    engine.time().time_scale = 0.5f;
    engine.frame(kDt);
    EXPECT_EQ(engine.time().delta_time, kDt * 0.5f);
    engine.time().time_scale = 2.0f;
    engine.frame(0.02f);
    EXPECT_EQ(engine.time().delta_time, 0.04f);
}

// Scenes ----------------------------------------------------------------------------------------------

class SceneTest : public EngineTest {
  protected:
    SceneTest() {
        engine.scenes().add_part("First", [this](Engine& e) {
            probed("first_thing");
            (void)e;
        });
        engine.scenes().add_part("Second", [this](Engine& e) {
            probed("second_thing");
            (void)e;
        });
        engine.scenes().add_part("Second", [](Engine& e) { e.create_object("second_part_two"); });
        engine.scenes().alias("second", "Second");
        // Loads at once, without a frame, so first_thing exists but has not started when a test
        // begins.
        engine.load_scene_now("First");
    }
};

TEST_F(SceneTest, LoadTakesEffectAfterTheCurrentFrame) {
    GameObject& first = *engine.find("first_thing");
    GameObject& late = probed("late");  // updated after the one that asks for the load
    bool late_updated_in_load_frame = false;
    bool second_absent_in_load_frame = false;
    probe_of(first).on_update = [&](Probe&) {
        engine.load_scene("second");
        EXPECT_TRUE(engine.scene_load_pending());
    };
    probe_of(late).on_update = [&](Probe&) {
        late_updated_in_load_frame = true;
        second_absent_in_load_frame = engine.find("second_thing") == nullptr;
    };
    // One frame covers the request, the late object's update, the removal of the old objects and
    // the building of the new screen. Both lambdas refer to locals of this test, and the objects
    // holding them are gone after it.
    frames(1);
    EXPECT_TRUE(late_updated_in_load_frame);
    EXPECT_TRUE(second_absent_in_load_frame);
    EXPECT_FALSE(engine.scene_load_pending());
    EXPECT_EQ(engine.find_any("first_thing"), nullptr);
    EXPECT_EQ(engine.find_any("late"), nullptr);
    EXPECT_NE(engine.find("second_thing"), nullptr);
    EXPECT_NE(engine.find("second_part_two"), nullptr) << "every part of the screen is built";
    // The scene name keeps the name that was asked for, the alias, while the screen name is the
    // one it resolved to.
    EXPECT_EQ(engine.scene_name(), "second");
    EXPECT_EQ(engine.screen_name(), "Second");
    EXPECT_EQ(hooks_of(*journal, "first_thing").back(), "destroy");
    EXPECT_EQ(hooks_of(*journal, "second_thing"), (Hooks{"awake"})) << "starts in the next frame";
    frames(1);
    EXPECT_EQ(hooks_of(*journal, "second_thing"), (Hooks{"awake", "start", "update"}));
}

/// Re-places itself on a resize, noting the screen width it was laid out again for and what the frame had
/// done by then.
struct Placer : Behaviour {
    std::string_view class_name() const override { return "Placer"; }
    // Opts in to being laid out again. With at least one such behaviour on screen, a resize is
    // applied at the next frame instead of waiting for the next scene.
    bool relays_out() const override { return true; }
    void relayout() override { widths.push_back(engine().screen().width); }
    void update() override { ++updates; }
    std::vector<int> widths;
    int updates = 0;
};

TEST_F(SceneTest, AResizeWaitsForTheNextSceneWhenNothingOnScreenCanBePlacedAgain) {
    // No object on First can be laid out again, so the request is only remembered: asked_screen()
    // changes to 800 while screen() stays at 960 until a load.
    engine.resize_screen({800, 600, 160.0f});
    frames(2);
    EXPECT_EQ(engine.screen().width, 960) << "the screen on display keeps the size it was built for";
    EXPECT_EQ(engine.asked_screen().width, 800);
    engine.load_scene("second");
    frames(1);
    EXPECT_EQ(engine.screen().width, 800) << "the next screen is built for the size asked";
    EXPECT_EQ(engine.screen().height, 600);
    EXPECT_EQ(engine.asked_screen().width, 800);
}

TEST_F(SceneTest, AResizeLaysTheScreenOutAgainAtTheStartOfTheNextFrame) {
    Placer& placer = engine.create_object("placer").add<Placer>();
    frames(1);
    engine.resize_screen({800, 600, 160.0f});
    EXPECT_EQ(engine.screen().width, 960) << "nothing moves between frames";
    const int updates = placer.updates;
    frames(1);
    EXPECT_EQ(engine.screen().width, 800);
    EXPECT_EQ(placer.widths, (std::vector<int>{800})) << "once, with the new size set";
    EXPECT_EQ(placer.updates, updates + 1) << "and the frame's updates follow";
    frames(1);
    // The request is used up by one layout; a further frame must not repeat it.
    EXPECT_EQ(placer.widths.size(), 1u);

    // Asked back to the size it has before a frame ran: nothing to do.
    engine.resize_screen({1024, 768, 160.0f});
    // The later request replaces the earlier one, and the frame compares only the latest size with
    // the current 800 by 600. The 1024 in between is never laid out.
    engine.resize_screen({800, 600, 160.0f});
    frames(1);
    EXPECT_EQ(placer.widths.size(), 1u);
    EXPECT_EQ(engine.asked_screen().width, 800);
}

TEST_F(SceneTest, AScreenBuiltJustBeforeAResizeIsLaidOutAgainBeforeItsFirstFrame) {
    std::vector<int> started_at;
    Ref<Placer> placer;
    engine.scenes().add_part("Placed", [&](Engine& e) {
        // What the builder placed for the size then; the behaviour starts in the next frame.
        placer = &e.create_object("placed").add<Placer>();
        // Noted once per build. A single 960 at the end shows that the resize calls relayout on
        // the existing object and does not run the builder again.
        started_at.push_back(e.screen().width);
    });
    engine.load_scene("Placed");
    frames(1);
    ASSERT_TRUE(placer);
    engine.resize_screen({800, 600, 160.0f});
    frames(1);
    EXPECT_EQ(started_at, (std::vector<int>{960}));
    EXPECT_EQ(placer->widths, (std::vector<int>{800})) << "laid out again though not started yet";
    EXPECT_EQ(placer->updates, 1);
}

TEST_F(SceneTest, SurvivorsKeepTheirChildrenAndInstances) {
    GameObject& session = engine.create_object("session");
    session.add<Singleton>();
    GameObject& session_child = probed("session_child", &session);
    engine.dont_destroy_on_load(session);
    // A second, unmarked root with the mark on its child: both must outlast the load, since
    // keeping the child alone would leave it without its parent.
    GameObject& nested_root = engine.create_object("nested_root");
    GameObject& nested = engine.create_object("nested", &nested_root);
    engine.dont_destroy_on_load(nested);  // not a root: its root survives instead
    engine.time().time_scale = 0.25f;
    engine.camera().half_height = 9.0f;

    engine.load_scene("Second");
    frames(1);
    EXPECT_EQ(engine.find("session"), &session);
    EXPECT_EQ(engine.find("session_child"), &session_child);
    EXPECT_EQ(engine.find("nested"), &nested);
    EXPECT_EQ(Singleton::instances.get(), session.get<Singleton>());
    EXPECT_EQ(engine.find_any("first_thing"), nullptr);
    EXPECT_FLOAT_EQ(engine.time().time_scale, 0.25f) << "time scale survives loads";
    EXPECT_FLOAT_EQ(engine.camera().half_height, Camera{}.half_height) << "the camera is reset";

    // A second load shows that the mark is not used up by the first. The child's last hook is then
    // "update" and not "destroy".
    engine.load_scene("First");
    frames(1);
    EXPECT_EQ(engine.find("session"), &session);
    EXPECT_EQ(hooks_of(*journal, "session_child").back(), "update");
    // The session would survive further loads, so it is removed by hand, which also frees the
    // static slot for later tests.
    engine.destroy(session);
    frames(1);
}

TEST_F(SceneTest, UnknownOrMiscasedNamesAreLoggedAndTheScreenStays) {
    // Names are matched by exact case: "First" and the alias "second" are known, but "first" and
    // "SECOND" are not. Each is refused in the call itself, so nothing is pending even before the
    // frame.
    for (const char* name : {"Nowhere", "first", "SECOND"}) {
        engine.load_scene(name);
        EXPECT_FALSE(engine.scene_load_pending()) << name;
        frames(1);
        EXPECT_EQ(engine.screen_name(), "First") << name;
        EXPECT_NE(engine.find("first_thing"), nullptr) << name;
        EXPECT_TRUE(engine.log().contains(std::string("Unknown scene: ") + name)) << name;
    }
}

TEST_F(SceneTest, RouteChoosesTheScreenFromTheOneOnDisplay) {
    // The function is asked at each load. With First on display "Either" gives Second, and asked
    // again from there it gives First, so the same name leads to two screens.
    engine.scenes().route("Either", [](const std::string& current) {
        return current == "First" ? std::string("Second") : std::string("First");
    });
    engine.load_scene("Either");
    frames(1);
    EXPECT_EQ(engine.screen_name(), "Second");
    EXPECT_EQ(engine.scene_name(), "Either");
    engine.load_scene("Either");
    frames(1);
    EXPECT_EQ(engine.screen_name(), "First");
}

TEST_F(SceneTest, AFallbackBuildsAScreenOnlyWhileItHasNoPart) {
    // A placeholder registered before the real part, and one registered after it: either way only the part
    // builds its screen; a screen with nothing but the fallback gets the fallback.
    SceneRegistry& scenes = engine.scenes();
    auto placeholder = [](Engine& e) { e.create_object("placeholder"); };
    scenes.add_fallback("Early", placeholder);
    scenes.add_part("Early", [](Engine& e) { e.create_object("early_part"); });
    scenes.add_part("Late", [](Engine& e) { e.create_object("late_part"); });
    scenes.add_fallback("Late", placeholder);
    scenes.add_fallback("Empty", placeholder);
    struct Case {
        const char* screen;
        const char* built;
    };
    for (const Case& c :
         {Case{"Early", "early_part"}, Case{"Late", "late_part"}, Case{"Empty", "placeholder"}}) {
        engine.load_scene_now(c.screen);
        EXPECT_EQ(engine.screen_name(), c.screen);
        EXPECT_NE(engine.find(c.built), nullptr) << c.screen;
        // Finding the part is not enough for Early and Late: the fallback must also have stayed
        // out. For Empty the placeholder is the expected object, so the check is skipped.
        if (std::string_view(c.built) != "placeholder") {
            EXPECT_EQ(engine.find("placeholder"), nullptr) << c.screen;
        }
    }
    EXPECT_TRUE(scenes.has_screen("Empty"));
    const std::vector<std::string> all = scenes.screens();
    // Late is registered both as a part and as a fallback but must be listed once.
    EXPECT_EQ(std::count(all.begin(), all.end(), "Late"), 1);
}

// Finding ---------------------------------------------------------------------------------------------

TEST_F(EngineTest, FindSkipsHiddenAndDestroyedObjects) {
    GameObject& hidden_parent = engine.create_object("box");
    GameObject& inner = engine.create_object("inner", &hidden_parent);
    hidden_parent.set_active(false);
    GameObject& shown = engine.create_object("box");
    shown.set_tag("enemy");
    GameObject& other = engine.create_object("other");
    other.set_tag("enemy");

    EXPECT_EQ(engine.find("box"), &shown);
    // Two objects share the name. find passes over the hidden one made first, while find_any takes
    // it.
    EXPECT_EQ(engine.find_any("box"), &hidden_parent);
    EXPECT_EQ(engine.find("inner"), nullptr);
    EXPECT_EQ(engine.find_any("inner"), &inner);
    EXPECT_EQ(engine.find_all_with_tag("enemy"), (std::vector<GameObject*>{&shown, &other}));
    engine.destroy(shown);
    // No frame has run since destroy: lookups leave out a marked object at once, though it is
    // removed only at the end of a frame.
    EXPECT_EQ(engine.find("box"), nullptr);
    EXPECT_EQ(engine.find_with_tag("enemy"), &other);
    EXPECT_EQ(hidden_parent.find_child("inner"), &inner);
}

TEST_F(EngineTest, FindBehaviourNamedSeesHiddenButNotDestroyed) {
    GameObject& a = engine.create_object("a");
    a.add<Singleton>();
    a.set_active(false);
    // Unlike find, this lookup reaches behaviours on hidden objects; only the mark for removal
    // excludes them.
    EXPECT_EQ(engine.find_behaviour_named("Singleton"), a.get<Singleton>());
    EXPECT_EQ(engine.find_behaviour_named("Nobody"), nullptr);
    engine.destroy(a);
    EXPECT_EQ(engine.find_behaviour_named("Singleton"), nullptr);
    frames(1);
}

// Transforms ------------------------------------------------------------------------------------------

TEST_F(EngineTest, ChildTransformFollowsParentTranslationRotationAndScale) {
    GameObject& parent = engine.create_object("parent");
    parent.local_position = {10, 0, 1};
    parent.local_rotation = 90.0f;
    parent.local_scale = {2, 2, 1};
    GameObject& child = engine.create_object("child", &parent);
    child.local_position = {1, 0, 0.5f};
    // Scale comes first, then rotation, then translation: (1, 0) doubles to (2, 0), turns by 90
    // degrees to (0, 2) and moves to (10, 2). Depth is 1 + 0.5 = 1.5, since the z scale is 1.
    Vec3 p = child.position();
    EXPECT_NEAR(p.x, 10.0f, 1e-5);
    EXPECT_NEAR(p.y, 2.0f, 1e-5);
    EXPECT_NEAR(p.z, 1.5f, 1e-5);
    // The inverse path: the offset from the parent is (0, -4), turned back by 90 degrees it is
    // (-4, 0), and halved by the scale it becomes the local (-2, 0).
    child.set_position(Vec3{10, -4, 0});
    EXPECT_NEAR(child.local_position.x, -2.0f, 1e-5);
    EXPECT_NEAR(child.local_position.y, 0.0f, 1e-5);

    child.set_parent(nullptr);  // keeps the world transform
    EXPECT_NEAR(child.position().y, -4.0f, 1e-5);
    EXPECT_NEAR(child.rotation(), 90.0f, 1e-5);
    EXPECT_NEAR(child.local_scale.x, 2.0f, 1e-5);
}

}  // namespace
}  // namespace kb

/*
 * Checks how queued pointer and key events turn into a button's press, release and click, and
 * where UI rectangles land on the screen. The button tests queue input, run one engine frame and
 * compare the log their handlers filled during it, so both the events and their order count.
 * Pointers use screen pixels with y down, while a control's place is an offset from its anchor
 * with y up: from the centre of a 960 x 540 screen, (x, y) is pixel (480 + x, 270 - y). The layout
 * tests run no frame and ask the engine for rectangles directly.
 */
#include "platform/core/ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace kb {
namespace {

constexpr float kDt = 1.0f / 60.0f;

/// A 960 x 540 screen with two pad buttons low on the screen, as a game's direction pad and fire button.
class ButtonTest : public ::testing::Test {
  protected:
    ButtonTest() {
        button("left", {-300, -150});  // screen centre (180, 420)
        button("fire", {300, -150});   // screen centre (780, 420)
    }
    // Creation order matters to callers: of two buttons on the same spot and layer, the later one
    // is on top. With a parent, `at` counts from the parent's rectangle instead of the screen's.
    GameObject& button(const std::string& name, Vec2 at, GameObject* parent = nullptr) {
        GameObject& o = engine.create_object(name, parent);
        o.add_ui(at, {100, 100});
        Button& b = o.add_button();
        // The handlers copy `name`, because they run long after the reference passed in has ended.
        b.on_press = [this, name] { events.push_back(name + " press"); };
        b.on_release = [this, name] { events.push_back(name + " release"); };
        b.on_click = [this, name] { events.push_back(name + " click"); };
        return o;
    }
    // Nothing happens until the next `frame()`, so several calls in a row arrive in the same
    // frame, in the order queued.
    void pointer(PointerEventKind kind, float x, float y, int id = 0) {
        engine.input().queue(PointerEvent{kind, id, {x, y}});
    }
    // The log is emptied first, so the result holds this frame's events alone. It is a copy and
    // outlives the next call.
    std::vector<std::string> frame() {
        events.clear();
        engine.frame(kDt);
        return events;
    }

    Engine engine;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// `held_by` keeps the ids of the pointers on a button, so finger 1 can come and go on "fire"
// without ending finger 0's hold on "left". On letting go, the release comes before the click.
TEST_F(ButtonTest, OneFingerHoldsADirectionWhileAnotherFires) {
    pointer(PointerEventKind::down, 180, 420, 0);
    EXPECT_EQ(frame(), (Events{"left press"}));
    for (int shot = 0; shot < 3; ++shot) {
        pointer(PointerEventKind::down, 780, 420, 1);
        EXPECT_EQ(frame(), (Events{"fire press"})) << shot;
        EXPECT_EQ(engine.find("left")->button()->held_by, (std::set<int>{0}));
        EXPECT_EQ(engine.find("fire")->button()->held_by, (std::set<int>{1}));
        pointer(PointerEventKind::up, 780, 420, 1);
        EXPECT_EQ(frame(), (Events{"fire release", "fire click"})) << shot;
    }
    EXPECT_EQ(engine.find("left")->button()->held_by, (std::set<int>{0}));
    pointer(PointerEventKind::up, 180, 420, 0);
    EXPECT_EQ(frame(), (Events{"left release", "left click"}));
    EXPECT_TRUE(engine.find("left")->button()->held_by.empty());
}

// `pressed` and `released` mark the frame of the change, while `down` lasts from the press to the
// release. Ids need not be consecutive, and asking for one that was never queued gives an idle
// pointer.
TEST_F(ButtonTest, TwoPointersInOneFrameAndTheirInputState) {
    pointer(PointerEventKind::down, 180, 420, 0);
    pointer(PointerEventKind::down, 780, 420, 3);
    EXPECT_EQ(frame(), (Events{"left press", "fire press"}));
    EXPECT_TRUE(engine.input().pointer(3).pressed);
    EXPECT_TRUE(engine.input().pointer(3).down);
    EXPECT_EQ(engine.input().pointer(3).position, (Vec2{780, 420}));
    EXPECT_FALSE(engine.input().pointer(7).down) << "an unseen pointer is idle";
    pointer(PointerEventKind::up, 180, 420, 0);
    frame();
    EXPECT_TRUE(engine.input().pointer(0).released);
    EXPECT_FALSE(engine.input().pointer(3).pressed) << "pressed lasts one frame";
    EXPECT_TRUE(engine.input().pointer(3).down);
}

// "left" covers x 130 to 230 and y 370 to 470, so (480, 100) is well outside. The button still
// gets its release, since a game that moves something while it is held must learn that the hold is
// over.
TEST_F(ButtonTest, ReleasedAwayFromTheButtonIsNoClick) {
    pointer(PointerEventKind::down, 180, 420, 0);
    frame();
    pointer(PointerEventKind::move, 480, 100, 0);
    pointer(PointerEventKind::up, 480, 100, 0);
    EXPECT_EQ(frame(), (Events{"left release"}));
}

TEST_F(ButtonTest, PointerOnEmptyScreenPressesNothing) {
    pointer(PointerEventKind::down, 480, 100, 0);
    EXPECT_EQ(frame(), Events{});
    pointer(PointerEventKind::up, 480, 100, 0);
    EXPECT_EQ(frame(), Events{});
}

// Three pointers go down in one frame, each on a spot where something must not answer: a hidden
// button, a button inside a hidden parent, and one that is not interactable. Only the first has
// another button beneath it, and that one takes the press.
TEST_F(ButtonTest, HiddenAndNonInteractableButtonsTakeNoInput) {
    button("under", {0, 0});
    GameObject& ghost = button("ghost", {0, 0});  // drawn on top of "under", but hidden
    ghost.set_active(false);
    GameObject& panel = engine.create_object("panel");
    panel.add_ui({0, 150}, {300, 100});
    button("in_hidden_panel", {0, 0}, &panel);  // centre (480, 120)
    panel.set_active(false);
    GameObject& locked = button("locked", {300, 150});  // centre (780, 120)
    locked.button()->interactable = false;

    pointer(PointerEventKind::down, 480, 270, 0);
    pointer(PointerEventKind::down, 480, 120, 1);
    pointer(PointerEventKind::down, 780, 120, 2);
    EXPECT_EQ(frame(), (Events{"under press"}));
    pointer(PointerEventKind::up, 480, 270, 0);
    pointer(PointerEventKind::up, 480, 120, 1);
    pointer(PointerEventKind::up, 780, 120, 2);
    EXPECT_EQ(frame(), (Events{"under release", "under click"}));

    // Shown again, "ghost" returns to its old place in the drawing order, above "under", although
    // it was hidden in between.
    ghost.set_active(true);
    pointer(PointerEventKind::down, 480, 270, 0);
    EXPECT_EQ(frame(), (Events{"ghost press"})) << "the topmost shown button takes the pointer";
}

// The pointer comes up exactly where it went down, so only the hiding stops the click. The release
// must still come, or the hold would never end.
TEST_F(ButtonTest, HiddenWhileHeldReleasesWithoutAClick) {
    pointer(PointerEventKind::down, 180, 420, 0);
    frame();
    engine.find("left")->set_active(false);
    pointer(PointerEventKind::up, 180, 420, 0);
    EXPECT_EQ(frame(), (Events{"left release"}));
}

// A bound key acts as one more holder beside the pointers. While Space holds "fire", a finger
// brings its own press, release and click, and the key's own release and click follow only when
// the key comes up.
TEST_F(ButtonTest, BoundKeysPressReleaseAndClickTheirControl) {
    engine.bind_key("Space", "fire");
    engine.input().queue(KeyEvent{"Space", true});
    EXPECT_EQ(frame(), (Events{"fire press"}));
    EXPECT_TRUE(engine.input().key_held("Space"));
    EXPECT_TRUE(engine.input().key_pressed("Space"));
    // A second key-down without a key-up between them leaves the key held but not newly pressed,
    // so a repeating keyboard cannot fire again.
    engine.input().queue(KeyEvent{"Space", true});  // a key repeat is no new press
    EXPECT_EQ(frame(), Events{});
    EXPECT_FALSE(engine.input().key_pressed("Space"));
    // A finger on the same button does not end the key's hold.
    pointer(PointerEventKind::down, 780, 420, 0);
    pointer(PointerEventKind::up, 780, 420, 0);
    EXPECT_EQ(frame(), (Events{"fire press", "fire release", "fire click"}));
    engine.input().queue(KeyEvent{"Space", false});
    EXPECT_EQ(frame(), (Events{"fire release", "fire click"}));
    EXPECT_TRUE(engine.input().key_released("Space"));
    EXPECT_FALSE(engine.input().key_held("Space"));
}

// A key is judged by its button's place on the screen: if a touch there would not reach the
// button, the key does not either. This is decided both when the key goes down and when it comes
// up, so a cover appearing in between takes away the click but not the release.
TEST_F(ButtonTest, AKeyReachesItsControlOnlyWhereATouchWould) {
    engine.bind_key("Left", "left");
    engine.bind_key("Space", "fire");
    // A board drawn over the left button takes every touch there, and so every key bound to that button.
    GameObject& board = engine.create_object("board");
    // The board spans x 30 to 330 and y 270 to 570, which hides all of "left" and stays clear of
    // "fire" at x 730 to 830.
    board.add_ui({-300, -150}, {300, 300});
    board.add_sprite("ui", 0);
    pointer(PointerEventKind::down, 180, 420, 0);
    pointer(PointerEventKind::up, 180, 420, 0);
    EXPECT_EQ(frame(), Events{}) << "the touch is blocked";
    engine.input().queue(KeyEvent{"Left", true});
    EXPECT_EQ(frame(), Events{}) << "so is the key";
    // A press that was blocked leaves nothing to let go, so this key-up brings no release.
    engine.input().queue(KeyEvent{"Left", false});
    EXPECT_EQ(frame(), Events{});
    // The fire button beside the board still takes its key.
    engine.input().queue(KeyEvent{"Space", true});
    // Down and up queued together still give the full sequence within one frame; a quick tap is
    // not lost.
    engine.input().queue(KeyEvent{"Space", false});
    EXPECT_EQ(frame(), (Events{"fire press", "fire release", "fire click"}));

    // A button that does not take touches does not take its key either.
    engine.find("fire")->button()->interactable = false;
    engine.input().queue(KeyEvent{"Space", true});
    engine.input().queue(KeyEvent{"Space", false});
    EXPECT_EQ(frame(), Events{});
    engine.find("fire")->button()->interactable = true;

    // Held when the board comes up, the key is let go as a finger would be: released, but no click.
    board.set_active(false);
    engine.input().queue(KeyEvent{"Left", true});
    EXPECT_EQ(frame(), (Events{"left press"}));
    // The board comes up between the key's down and up, after "left" has already reported its
    // press.
    board.set_active(true);
    engine.input().queue(KeyEvent{"Left", false});
    EXPECT_EQ(frame(), (Events{"left release"}));
    // Gone again, the button takes its key as before.
    board.set_active(false);
    engine.input().queue(KeyEvent{"Left", true});
    engine.input().queue(KeyEvent{"Left", false});
    EXPECT_EQ(frame(), (Events{"left press", "left release", "left click"}));
}

// The engine asks for the click sound itself, once per click that has a handler. Buttons without
// `on_click`, such as a direction pad worked by press and release, make no request.
TEST_F(ButtonTest, EveryClickByPointerOrKeyAsksForTheClickSoundAndHoldControlsStaySilent) {
    engine.set_click_sound("Sounds/click");
    GameObject& pad = engine.create_object("pad");
    pad.add_ui({0, 150}, {100, 100});  // screen centre (480, 120): worked by press and release alone
    pad.add_button().on_press = [] {};
    engine.bind_key("Space", "fire");
    // Taking the requests empties the list, so each count covers only what was asked for since the
    // previous call. Any other sound in the list fails the name check.
    auto clicks = [this] {
        std::vector<Audio::Request> asked = engine.audio().take_requests();
        int n = 0;
        for (const Audio::Request& r : asked) {
            EXPECT_EQ(r.name, "Sounds/click");
            EXPECT_FALSE(r.hold_while_paused) << "a click is heard now or never";
            ++n;
        }
        return n;
    };
    pointer(PointerEventKind::down, 180, 420);
    frame();
    EXPECT_EQ(clicks(), 0) << "a press alone is no click";
    pointer(PointerEventKind::up, 180, 420);
    frame();
    EXPECT_EQ(clicks(), 1);
    pointer(PointerEventKind::down, 180, 420);
    pointer(PointerEventKind::up, 600, 100);  // released away from it: no click, no sound
    frame();
    EXPECT_EQ(clicks(), 0);
    engine.input().queue(KeyEvent{"Space", true});
    engine.input().queue(KeyEvent{"Space", false});
    frame();
    EXPECT_EQ(clicks(), 1) << "a bound key clicks as a pointer does";
    pointer(PointerEventKind::down, 480, 120);
    pointer(PointerEventKind::up, 480, 120);
    frame();
    EXPECT_EQ(clicks(), 0) << "the pad has no click handler";
}

// The board is older than "hud", so creation order alone would put it underneath. Layer 1 lifts it
// above, and the pointer follows the drawing order.
TEST_F(ButtonTest, AHigherLayerDrawsAboveAndTakesThePointerWhateverTheCreationOrder) {
    // A board made before the screen's own control over the same spot.
    GameObject& board = button("board", {300, -150});
    board.ui()->layer = 1;
    GameObject& hud = button("hud", {300, -150});
    // The order runs from back to front: a higher index is drawn later, and so on top.
    const std::vector<GameObject*> order = engine.canvas_order();
    const auto at = [&](const GameObject* o) {
        return std::find(order.begin(), order.end(), o) - order.begin();
    };
    EXPECT_GT(at(&board), at(&hud));
    EXPECT_GT(at(&board), at(engine.find("fire"))) << "within a layer the creation order holds";
    pointer(PointerEventKind::down, 780, 420);
    pointer(PointerEventKind::up, 780, 420);
    EXPECT_EQ(frame(), (Events{"board press", "board release", "board click"}));
}

// Layout ----------------------------------------------------------------------------------------------

struct RectCase {
    const char* what;
    // A fraction of the parent's size, from (0, 0) at the bottom left to (1, 1) at the top right.
    Vec2 anchor;
    // Offset in pixels from the anchor to the rectangle's centre, x to the right and y up.
    Vec2 anchored;
    Vec2 size;
    Vec2 centre;  // expected, screen pixels, y down
};

class LayoutTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(LayoutTest, RootRectOnA960By540Screen) {
    const RectCase& c = GetParam();
    Engine engine;
    GameObject& o = engine.create_object("o");
    // `add_ui` returns the new UI part, so the anchor is set right after it and before any
    // rectangle is asked for.
    o.add_ui(c.anchored, c.size).anchor = c.anchor;
    auto r = engine.screen_rect(o);
    EXPECT_FLOAT_EQ(r.centre.x, c.centre.x) << c.what;
    EXPECT_FLOAT_EQ(r.centre.y, c.centre.y) << c.what;
    EXPECT_FLOAT_EQ(r.size.x, c.size.x) << c.what;
    EXPECT_FLOAT_EQ(r.size.y, c.size.y) << c.what;
}

// Each centre is (960 * anchor.x + anchored.x, 540 - (540 * anchor.y + anchored.y)). For "top
// right" that gives 960 - 50 = 910 and 540 - (540 - 50) = 50; for "up and right", 480 + 100 = 580
// and 540 - (270 + 50) = 220.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTest,
    ::testing::Values(RectCase{"centre", {0.5f, 0.5f}, {0, 0}, {10, 20}, {480, 270}},
                      RectCase{"up and right", {0.5f, 0.5f}, {100, 50}, {10, 10}, {580, 220}},
                      RectCase{"bottom left", {0, 0}, {50, 50}, {100, 100}, {50, 490}},
                      RectCase{"top right", {1, 1}, {-50, -50}, {100, 100}, {910, 50}},
                      RectCase{"top middle", {0.5f, 1}, {0, -30}, {200, 60}, {480, 30}}));

TEST(LayoutNestingTest, ChildRectsHangFromTheirParentAndScaleWithIt) {
    Engine engine;
    GameObject& panel = engine.create_object("panel");
    panel.add_ui({0, 0}, {200, 100});
    GameObject& corner = engine.create_object("corner", &panel);
    corner.add_ui({10, -10}, {20, 20}).anchor = {0, 1};  // near the panel's top left corner (380, 220)
    auto r = engine.screen_rect(corner);
    EXPECT_FLOAT_EQ(r.centre.x, 390.0f);
    EXPECT_FLOAT_EQ(r.centre.y, 230.0f);

    // Scaling works about the panel's centre, (480, 270), and multiplies the child's offset as
    // well as its size. The corner's centre was 90 left and 40 up of it, so it moves to 180 left
    // and 80 up: (300, 190).
    panel.local_scale = {2, 2, 1};
    r = engine.screen_rect(corner);
    EXPECT_FLOAT_EQ(r.centre.x, 480.0f + 2 * (-100 + 10));
    EXPECT_FLOAT_EQ(r.centre.y, 270.0f - 2 * (50 - 10));
    EXPECT_FLOAT_EQ(r.size.x, 40.0f);

    GameObject& backdrop = engine.create_object("backdrop", &panel);
    // Stretched with a size of zero, the child takes the panel's own 200 x 100, which the scale of
    // 2 turns into 400 x 200.
    backdrop.add_ui({0, 0}, {0, 0}).stretch = true;
    r = engine.screen_rect(backdrop);
    EXPECT_FLOAT_EQ(r.size.x, 400.0f);
    EXPECT_FLOAT_EQ(r.size.y, 200.0f);
}

// A rectangle without a parent hangs from the current screen size. The anchor (1, 0) is the bottom
// right corner, so the centre is 1280 - 40 = 1240 across and 720 - 40 = 680 down.
TEST(LayoutNestingTest, ScreenSizeMovesAnchoredRects) {
    Engine engine;
    engine.screen().width = 1280;
    engine.screen().height = 720;
    GameObject& o = engine.create_object("o");
    o.add_ui({-40, 40}, {80, 80}).anchor = {1, 0};
    auto r = engine.screen_rect(o);
    EXPECT_FLOAT_EQ(r.centre.x, 1240.0f);
    EXPECT_FLOAT_EQ(r.centre.y, 680.0f);
}

}  // namespace
}  // namespace kb

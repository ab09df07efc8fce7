// Keys on boards and menus: the highlight, how arrows and Tab move it, what Return, Space and Escape
// press, that a shown board keeps its keys from the game under it, and that a key acts once per press.
#include "kit/key_navigator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kit/board.h"
#include "kit/help_board.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"

namespace kb::kit {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class KeyNavigatorTest : public ::testing::Test {
  protected:
    /// Counts the clicks of a button by name.
    std::function<void()> count(const std::string& name) {
        return [this, name] { ++clicks[name]; };
    }
    /// A hidden board of four buttons in two rows: a b above, c d below; b is highlighted first, d is back.
    GameObject& four_buttons(GameObject* parent) {
        return *build_board(engine, parent, plain_style(),
                            {.name = "board",
                             .size = {400.0f, 300.0f},
                             .button_size = {100.0f, 40.0f},
                             .buttons = {{"a", "A", {-60.0f, 40.0f}, count("a")},
                                         {"b", "B", {60.0f, 40.0f}, count("b"), KeyRole::first},
                                         {"c", "C", {-60.0f, -40.0f}, count("c")},
                                         {"d", "D", {60.0f, -40.0f}, count("d"), KeyRole::back}}})
                    .panel;
    }
    void down(const std::string& key) {
        engine.input().queue(KeyEvent{key, true});
        engine.frame(kDt);
    }
    void up(const std::string& key) {
        engine.input().queue(KeyEvent{key, false});
        engine.frame(kDt);
    }
    void key(const std::string& name) {
        down(name);
        up(name);
    }
    std::string highlighted() {
        const GameObject* h = KeyNavigator::of(engine).highlighted();
        return h != nullptr ? h->name() : std::string("none");
    }

    Engine engine;
    GameObject& canvas = make_canvas(engine, "Canvas");
    std::map<std::string, int> clicks;
};

TEST_F(KeyNavigatorTest, ArrowsAndTabMoveTheHighlightAndReturnSpaceAndEscapePress) {
    struct Case {
        const char* what;
        std::vector<const char*> keys;
        const char* highlighted;
        const char* clicked;  ///< the one button clicked, or null for none
    };
    const Case cases[] = {
        {"the first button as the board opens", {}, "b", nullptr},
        {"left in the same row", {"Left"}, "a", nullptr},
        {"down the column", {"Down"}, "d", nullptr},
        {"left then down", {"Left", "Down"}, "c", nullptr},
        {"nothing further right: it stays", {"Right"}, "b", nullptr},
        {"Tab goes on in the board's order", {"Tab"}, "c", nullptr},
        {"Tab wraps round to the first", {"Tab", "Tab", "Tab"}, "a", nullptr},
        {"Return presses the highlighted button", {"Left", "Return"}, "a", "a"},
        {"Space presses it too", {"Down", "Space"}, "d", "d"},
        {"Escape presses the back button wherever the highlight is", {"Left", "Escape"}, "a", "d"},
    };
    GameObject& board = four_buttons(&canvas);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks.clear();
        board.set_active(false);
        engine.frame(kDt);
        board.set_active(true);
        engine.frame(kDt);
        for (const char* k : c.keys)
            key(k);
        EXPECT_EQ(highlighted(), c.highlighted);
        if (c.clicked == nullptr) {
            EXPECT_TRUE(clicks.empty());
        } else {
            EXPECT_EQ(clicks, (std::map<std::string, int>{{c.clicked, 1}}));
        }
    }
}

TEST_F(KeyNavigatorTest, AShownBoardKeepsItsKeysFromTheGameUnderIt) {
    // A game control outside the board, bound to keys the board takes and to one it does not.
    int presses = 0, releases = 0;
    GameObject& fire = make_button(engine, "fire", &canvas, {400.0f, -200.0f}, {80.0f, 80.0f}, 0, "", 0);
    fire.button()->on_press = [&] { ++presses; };
    fire.button()->on_release = [&] { ++releases; };
    bind_keys(engine, {{"Space", "fire"}, {"Left", "fire"}, {"Z", "fire"}});
    GameObject& board = four_buttons(&canvas);

    // No board up on a game screen: the keys go to the game.
    key("Space");
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(highlighted(), "none");

    board.set_active(true);
    engine.frame(kDt);
    down("Space");
    EXPECT_FALSE(engine.input().key_pressed("Space")) << "a taken key is no key press for the game";
    EXPECT_FALSE(engine.input().key_held("Space"));
    up("Space");
    EXPECT_EQ(clicks["b"], 1) << "Space pressed the highlighted button";
    key("Left");
    EXPECT_EQ(highlighted(), "a");
    EXPECT_EQ(presses, 1) << "neither Space nor Left reached the fire button";
    key("Z");
    EXPECT_EQ(presses, 2) << "a key the board does not answer still works the game";

    // A key held since before the board opened lets its control go as usual.
    board.set_active(false);
    engine.frame(kDt);
    down("Space");
    EXPECT_EQ(presses, 3);
    board.set_active(true);
    engine.frame(kDt);
    const int released = releases;
    up("Space");
    EXPECT_EQ(releases, released + 1);
    EXPECT_EQ(clicks["a"] + clicks["c"] + clicks["d"], 0);
}

TEST_F(KeyNavigatorTest, AHeldKeyActsOnceOnTheScreenItWasPressedOn) {
    // Two menus whose back buttons lead to each other: one held Escape leaves the first and does nothing
    // on the second, however many repeats arrive.
    for (const char* screen : {"first", "second"}) {
        const std::string other = std::string(screen) == "first" ? "second" : "first";
        engine.scenes().add_part(screen, [other](Engine& e) {
            GameObject& root = make_canvas(e, "Canvas");
            make_button(e, "play", &root, {0.0f, 0.0f}, {200.0f, 60.0f}, 0, "Play", 20, [] {});
            make_button(e, "back", &root, {-300.0f, 200.0f}, {100.0f, 40.0f}, 0, "Back", 20,
                        [&e, other] { e.load_scene(other); });
            KeyNavigator::of(e).set_menu("play", "back");
        });
    }
    engine.load_scene_now("first");
    engine.frame(kDt);
    EXPECT_EQ(highlighted(), "play");
    down("Escape");
    EXPECT_EQ(engine.screen_name(), "second") << "the press acts as the key goes down";
    for (int i = 0; i < 5; ++i)
        down("Escape");  // repeats
    EXPECT_EQ(engine.screen_name(), "second");
    up("Escape");
    EXPECT_EQ(engine.screen_name(), "second");
    key("Escape");
    EXPECT_EQ(engine.screen_name(), "first");
}

TEST_F(KeyNavigatorTest, AMenuStartsTopLeftAndPassesOnArrowsThatFindNoButton) {
    make_button(engine, "right", &canvas, {100.0f, 100.0f}, {100.0f, 40.0f}, 0, "R", 20, count("right"));
    make_button(engine, "left", &canvas, {-100.0f, 100.0f}, {100.0f, 40.0f}, 0, "L", 20, count("left"));
    make_button(engine, "lower", &canvas, {-100.0f, -100.0f}, {100.0f, 40.0f}, 0, "D", 20, count("lower"));
    // A backdrop with no click is never highlighted.
    make_button(engine, "backdrop", &canvas, {0.0f, 0.0f}, {50.0f, 50.0f}, 0, "", 0);
    KeyNavigator::of(engine).set_menu("", "");
    engine.frame(kDt);
    EXPECT_EQ(highlighted(), "left") << "the top row's leftmost button";

    // Nothing further up: a menu lets the arrow go on (a list may scroll); one that moves is taken.
    down("Up");
    EXPECT_TRUE(engine.input().key_pressed("Up"));
    up("Up");
    down("Down");
    EXPECT_FALSE(engine.input().key_pressed("Down"));
    up("Down");
    EXPECT_EQ(highlighted(), "lower");

    // A board over the menu takes the keys; closed, the menu has them back.
    GameObject& board = four_buttons(nullptr);
    board.set_active(true);
    engine.frame(kDt);
    EXPECT_EQ(highlighted(), "b");
    key("Up");
    EXPECT_EQ(highlighted(), "b") << "a board keeps its arrows";
    board.set_active(false);
    engine.frame(kDt);
    key("Return");
    EXPECT_EQ(clicks["lower"] + clicks["left"], 1);
}

TEST_F(KeyNavigatorTest, AMenuWhoseRowsComeLateHighlightsItsFirstRowOnceItIsThere) {
    make_button(engine, "back", &canvas, {-400.0f, 220.0f}, {100.0f, 40.0f}, 0, "Back", 20, count("back"));
    KeyNavigator::of(engine).set_menu("play", "back");
    engine.frame(kDt);
    EXPECT_EQ(highlighted(), "back") << "the only button so far";
    make_button(engine, "play", &canvas, {0.0f, 0.0f}, {200.0f, 60.0f}, 0, "Play", 20, count("play"));
    make_button(engine, "more", &canvas, {0.0f, -100.0f}, {200.0f, 60.0f}, 0, "More", 20, count("more"));
    engine.frame(kDt);
    EXPECT_EQ(highlighted(), "play");
    key("Down");
    EXPECT_EQ(highlighted(), "more");
    engine.frame(kDt);
    EXPECT_EQ(highlighted(), "more") << "once moved by a key, the highlight stays where the player put it";
}

TEST_F(KeyNavigatorTest, TheFrameDrawsOnTheHighlightedButtonAndTakesItsPresses) {
    GameObject& board = four_buttons(&canvas);
    board.set_active(true);
    engine.frame(kDt);
    GameObject* frame = engine.find("key_focus");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parent()->name(), "b");
    ASSERT_NE(frame->sprite(), nullptr);
    EXPECT_GT(frame->sprite()->slice, 0.0f) << "drawn as a frame";
    key("Down");
    EXPECT_EQ(frame->parent()->name(), "d");
    EXPECT_EQ(engine.screen_rect(*frame).size, engine.screen_rect(*engine.find("d")).size);

    // A pointer on the frame presses the button under it.
    const Vec2 at = engine.screen_rect(*frame).centre;
    engine.input().queue(PointerEvent{PointerEventKind::down, 0, at});
    engine.frame(kDt);
    engine.input().queue(PointerEvent{PointerEventKind::up, 0, at});
    engine.frame(kDt);
    EXPECT_EQ(clicks["d"], 1);

    board.set_active(false);
    engine.frame(kDt);
    EXPECT_EQ(engine.find("key_focus"), nullptr) << "no frame while the keys go to the game";
}

TEST_F(KeyNavigatorTest, F1OpensTheControlsBoardFromPlayThroughThePauseControl) {
    GameObject& pause =
        *build_board(
             engine, &canvas, plain_style(),
             {.name = "pause",
              .size = {400.0f, 300.0f},
              .button_size = {100.0f, 40.0f},
              .buttons = {{"go_on", "Continue", {0.0f, 0.0f}, count("go_on"), KeyRole::first_and_back}}})
             .panel;
    bool may_pause = false;
    make_button(engine, "go_pause", &canvas, {400.0f, 200.0f}, {60.0f, 60.0f}, 0, "", 0, [&] {
        if (may_pause)
            show(&pause, true);
    });
    GameObject* help = add_help(engine, pause, "go_pause", "Arrows: walk");
    ASSERT_NE(help, nullptr);
    EXPECT_NE(help->find_child("help_text")->text()->text.find("Arrows: walk"), std::string::npos);

    // The pause control refuses (a round that is over): F1 does nothing.
    key("F1");
    EXPECT_FALSE(pause.active_self());
    EXPECT_FALSE(help->active_self());

    may_pause = true;
    key(pad_keys::kBack);
    EXPECT_TRUE(pause.active_self());
    EXPECT_TRUE(help->active_self());
    EXPECT_EQ(highlighted(), "help_ok");
    key("F1");
    EXPECT_FALSE(help->active_self()) << "F1 again closes it";
    EXPECT_TRUE(pause.active_self());
    key("F1");
    ASSERT_TRUE(help->active_self()) << "and from the pause board opens it";
    key("Escape");
    EXPECT_FALSE(help->active_self()) << "Escape closes the controls board";
    EXPECT_TRUE(pause.active_self()) << "back on the pause board";
    EXPECT_EQ(highlighted(), "go_on");

    // The "?" on the pause board opens it too.
    key("Tab");
    EXPECT_EQ(highlighted(), "btn_help");
    key("Return");
    EXPECT_TRUE(help->active_self());
    EXPECT_EQ(clicks["go_on"], 0);
}

TEST(KeyNavigatorEngines, TwoEnginesSideBySideEachKeepOneNavigator) {
    Engine a, b;
    auto board = [](Engine& e, const char* name) {
        return build_board(e, nullptr, plain_style(),
                           {.name = name,
                            .size = {300.0f, 200.0f},
                            .button_size = {100.0f, 40.0f},
                            .buttons = {{std::string(name) + "_ok", "OK", {0.0f, 0.0f}, [] {}}}})
            .panel;
    };
    board(a, "first");
    board(b, "other");
    GameObject* later = board(a, "later");
    int navigators = 0;
    for (const GameObject* o : a.objects())
        navigators += o->name() == "key_navigator" ? 1 : 0;
    EXPECT_EQ(navigators, 1);
    later->set_active(true);
    a.frame(kDt);
    EXPECT_EQ(KeyNavigator::of(a).highlighted(), later->find_child("later_ok"));
}

}  // namespace
}  // namespace kb::kit

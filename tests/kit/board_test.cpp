/*
 * Checks how a described board turns into a panel with labels and buttons as its children, and how
 * a built board can be extended or laid out again. The tests start from one shared description,
 * change the field under test, build it through a style and read the resulting objects back. The
 * style supplies the raw panel, label and button, while the description fills in names, places,
 * sizes, texts and clicks. Button operations append to a list in the fixture, so a simulated tap
 * can be traced to the button that received it.
 */
#include "kit/board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/widgets.h"
#include "kit_test_tap.h"
#include "platform/core/engine.h"

namespace kb::kit {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// GoogleTest makes a new fixture for each test, so every test starts with its own engine and an
// empty click list.
class BoardTest : public ::testing::Test {
  protected:
    // Returns a fresh description on each call, so a test may change its copy freely. The button
    // operations capture this fixture, so neither the description nor a board built from it may be
    // used after the fixture is gone. Size and font are given once for all buttons; each label
    // carries its own.
    Board pause() {
        return {.name = "pause",
                .position = {0.0f, 40.0f},
                .size = {400.0f, 300.0f},
                .labels = {{"title", "PAUSE", {0.0f, 100.0f}, {300.0f, 60.0f}, 40}},
                .button_size = {200.0f, 50.0f},
                .button_font = 20,
                .buttons = {{"go_on", "Continue", {0.0f, 20.0f}, [this] { clicks.push_back("go_on"); }},
                            {"go_home", "Home", {0.0f, -60.0f}, [this] { clicks.push_back("go_home"); }}}};
    }
    /// A tap at the screen centre of `o`.
    void tap(const GameObject& o) { test::tap(engine, o, kDt); }

    Engine engine;
    // Names pushed by the button operations, in the order they ran.
    std::vector<std::string> clicks;
};

TEST_F(BoardTest, BuildsTheDescribedPiecesInOrderHiddenAndFramed) {
    GameObject& canvas = make_canvas(engine, "Canvas");
    BuiltBoard b = build_board(engine, &canvas, plain_style(), pause());
    ASSERT_NE(b.panel, nullptr);
    EXPECT_EQ(b.panel->name(), "pause");
    EXPECT_EQ(b.panel->parent(), &canvas);
    // The description does not set `shown`, and a board is hidden unless that is asked for.
    EXPECT_FALSE(b.panel->active_self());
    EXPECT_EQ(b.panel->ui()->anchored_position, (Vec2{0.0f, 40.0f}));
    EXPECT_EQ(b.panel->ui()->size, (Vec2{400.0f, 300.0f}));
    ASSERT_NE(b.panel->sprite(), nullptr);
    EXPECT_EQ(b.panel->sprite()->sheet, ui_art::kSheet);
    EXPECT_EQ(b.panel->sprite()->index, ui_art::board);

    std::vector<std::string> names;
    for (GameObject* child : b.panel->children())
        names.push_back(child->name());
    // Children follow the description: labels first, then buttons, each in its listed order.
    EXPECT_EQ(names, (std::vector<std::string>{"title", "go_on", "go_home"}));
    ASSERT_EQ(b.labels.size(), 1u);
    ASSERT_EQ(b.buttons.size(), 2u);
    EXPECT_EQ(label_of(*b.labels[0])->text, "PAUSE");
    EXPECT_EQ(label_of(*b.labels[0])->font_size, 40);
    EXPECT_EQ(b.labels[0]->ui()->size, (Vec2{300.0f, 60.0f}));
    // A button's text may sit on a child label: the board fills whichever it has.
    EXPECT_EQ(label_of(*b.buttons[1])->text, "Home");
    EXPECT_EQ(label_of(*b.buttons[1])->font_size, 20);
    EXPECT_EQ(b.buttons[1]->ui()->anchored_position, (Vec2{0.0f, -60.0f}));
    EXPECT_EQ(b.buttons[1]->ui()->size, (Vec2{200.0f, 50.0f}));
}

TEST_F(BoardTest, AnUnframedBoardHasNoFrameAndAButtonMayShowAPictureOfItsOwn) {
    Board board = pause();
    board.framed = false;
    // A picture belongs to one button only: the first button, which names none, keeps the style's
    // blue.
    board.buttons[1].picture = ui_art::button_orange;
    BuiltBoard b = build_board(engine, nullptr, plain_style(), board);
    ASSERT_NE(b.panel, nullptr);
    EXPECT_EQ(b.panel->sprite(), nullptr);
    ASSERT_EQ(b.buttons.size(), 2u);
    EXPECT_EQ(b.buttons[0]->sprite()->index, ui_art::button_blue);
    EXPECT_EQ(b.buttons[1]->sprite()->sheet, ui_art::kSheet);
    EXPECT_EQ(b.buttons[1]->sprite()->index, ui_art::button_orange);
}

TEST_F(BoardTest, ButtonsCallTheirOperationsOnlyWhileTheBoardShows) {
    BuiltBoard b = build_board(engine, nullptr, plain_style(), pause());
    ASSERT_NE(b.panel, nullptr);
    engine.frame(kDt);
    // The panel is inactive here, so a tap at the button's place must not reach its operation.
    tap(*b.buttons[1]);
    EXPECT_TRUE(clicks.empty());

    b.panel->set_active(true);
    // Tapped in the reverse of the described order, so the list shows which button answered each
    // tap and not merely that both did.
    tap(*b.buttons[1]);
    tap(*b.buttons[0]);
    EXPECT_EQ(clicks, (std::vector<std::string>{"go_home", "go_on"}));
}

TEST_F(BoardTest, ThePanelsOwnTextAndPictureAreKept) {
    BoardStyle style = plain_style();
    // This style's panel brings its own text and sprite. The board must write its text and font
    // size into that text (24 becomes 54) and leave the sprite alone, although boards are framed
    // by default.
    style.board = [](Engine& e, GameObject* parent) -> GameObject* {
        GameObject& o = make_label(e, "panel", parent, {}, {}, "", 24);
        o.add_sprite("other_sheet", 5);
        return &o;
    };
    Board board = pause();
    board.text = "PAUSED";
    board.font_size = 54;
    board.shown = true;
    BuiltBoard b = build_board(engine, nullptr, style, board);
    ASSERT_NE(b.panel, nullptr);
    EXPECT_TRUE(b.panel->active_self());
    EXPECT_EQ(b.panel->text()->text, "PAUSED");
    EXPECT_EQ(b.panel->text()->font_size, 54);
    EXPECT_EQ(b.panel->sprite()->sheet, "other_sheet");
    EXPECT_EQ(b.panel->sprite()->index, 5);
}

TEST_F(BoardTest, APieceTheStyleCannotMakeIsSkippedAndAMissingPanelBuildsNothing) {
    BoardStyle style = plain_style();
    style.label = [](Engine&, GameObject*) -> GameObject* { return nullptr; };
    BuiltBoard b = build_board(engine, nullptr, style, pause());
    ASSERT_NE(b.panel, nullptr);
    ASSERT_EQ(b.labels.size(), 1u);
    // The skipped label keeps a null slot, so positions in the result still match the description.
    // Callers have to check a piece before using it.
    EXPECT_EQ(b.labels[0], nullptr);
    ASSERT_EQ(b.buttons.size(), 2u);
    EXPECT_NE(b.buttons[0], nullptr);
    // Only the two buttons became children; the failed label left nothing behind.
    EXPECT_EQ(b.panel->children().size(), 2u);

    style.board = [](Engine&, GameObject*) -> GameObject* { return nullptr; };
    // Counted before the build, to show that a missing panel stops it before any label or button
    // is created without a parent.
    const std::size_t before = engine.objects().size();
    BuiltBoard none = build_board(engine, nullptr, style, pause());
    EXPECT_EQ(none.panel, nullptr);
    EXPECT_TRUE(none.buttons.empty());
    EXPECT_EQ(engine.objects().size(), before);
}

TEST_F(BoardTest, AddedPiecesComeAfterTheBoardsOwn) {
    const BoardStyle style = plain_style();
    BuiltBoard b = build_board(engine, nullptr, style, pause());
    ASSERT_NE(b.panel, nullptr);
    // The arguments after the style are the new labels, the size and font shared by the new
    // buttons, and the new buttons. They are independent of the values the board was built with:
    // 100x40 and 18 here against 200x50 and 20.
    BuiltBoard more =
        add_to_board(engine, *b.panel, style, {{"score", "0", {50.0f, 0.0f}, {80.0f, 30.0f}, 32}},
                     {100.0f, 40.0f}, 18, {{"levels", "Levels", {0.0f, -120.0f}, {}}});
    EXPECT_EQ(more.panel, b.panel);
    // The result lists only the added pieces, though its panel is the existing one.
    ASSERT_EQ(more.labels.size(), 1u);
    ASSERT_EQ(more.buttons.size(), 1u);
    EXPECT_EQ(label_of(*more.buttons[0])->font_size, 18);
    EXPECT_EQ(more.buttons[0]->ui()->size, (Vec2{100.0f, 40.0f}));
    std::vector<std::string> names;
    for (GameObject* child : b.panel->children())
        names.push_back(child->name());
    EXPECT_EQ(names, (std::vector<std::string>{"title", "go_on", "go_home", "score", "levels"}));
}

TEST_F(BoardTest, ATemplateStyleBuildsFromCopiesOfTheTemplates) {
    // A template is a function registered under a path. Each one here has a picture or name unlike
    // the plain style's, so the checks below can tell that the pieces came from it.
    engine.templates().add("Prefabs/panel", [](Engine& e) -> GameObject& {
        GameObject& o = make_label(e, "panel", nullptr, {}, {}, "", 24);
        o.add_sprite("panel_sheet", 2);
        return o;
    });
    engine.templates().add("Prefabs/text", [](Engine& e) -> GameObject& {
        return make_label(e, "text", nullptr, {}, {}, "", 24);
    });
    engine.templates().add("Prefabs/button", [](Engine& e) -> GameObject& {
        return make_button_template(e, "button", {10.0f, 10.0f}, ui_art::button_green, true);
    });
    Board board = pause();
    board.text = "PAUSE";
    board.font_size = 30;
    BuiltBoard b = build_board(engine, nullptr,
                               template_style("Prefabs/panel", "Prefabs/text", "Prefabs/button"), board);
    ASSERT_NE(b.panel, nullptr);
    // The copy takes the board's name in place of the template's "panel".
    EXPECT_EQ(b.panel->name(), "pause");
    EXPECT_EQ(b.panel->text()->text, "PAUSE");
    EXPECT_EQ(b.panel->sprite()->sheet, "panel_sheet");
    ASSERT_NE(b.buttons[0], nullptr);
    EXPECT_EQ(b.buttons[0]->sprite()->index, ui_art::button_green);
    EXPECT_EQ(label_of(*b.buttons[0])->text, "Continue");
    // One child means the text went into the label the button already had, without a second one
    // being added.
    EXPECT_EQ(b.buttons[0]->children().size(), 1u);

    // A template that is not registered makes no piece.
    BuiltBoard none =
        build_board(engine, nullptr, template_style("Prefabs/none", "Prefabs/text", "Prefabs/button"), board);
    EXPECT_EQ(none.panel, nullptr);
}

TEST_F(BoardTest, PlacingAgainMovesAndSizesEachPieceByNameAndKeepsTheRest) {
    GameObject& canvas = make_canvas(engine, "Canvas");
    // Two extra buttons share a name and differ in text, place and click, so mixing them up would
    // show in the checks at the end.
    Board twins = pause();
    twins.buttons.push_back({"twin", "Left", {-50.0f, -120.0f}, [this] { clicks.push_back("left"); }});
    twins.buttons.push_back({"twin", "Right", {50.0f, -120.0f}, [this] { clicks.push_back("right"); }});
    BuiltBoard b = build_board(engine, &canvas, plain_style(), twins);
    ASSERT_EQ(b.buttons.size(), 4u);
    // Opened by hand, while the description used below leaves `shown` unset; placing must not hide
    // the panel again.
    b.panel->set_active(true);
    label_of(*b.labels[0])->text = "PAUSED";  // a text the game changed since

    // The same board for a screen half as large, its texts and clicks left out.
    Board half{.name = "pause",
               .position = {0.0f, 20.0f},
               .size = {200.0f, 150.0f},
               .labels = {{"title", "", {0.0f, 50.0f}, {150.0f, 30.0f}, 20}},
               .button_size = {100.0f, 25.0f},
               .button_font = 10,
               .buttons = {{"go_on", "", {0.0f, 10.0f}, {}},
                           {"go_home", "", {0.0f, -30.0f}, {}},
                           {"twin", "", {-25.0f, -60.0f}, {}},
                           {"twin", "", {25.0f, -60.0f}, {}}}};
    // Pieces are matched by name among the panel's children. Only place, size and font size are
    // taken over, so the empty texts and clicks in the new description erase nothing.
    place_board(*b.panel, half);
    EXPECT_EQ(b.panel->ui()->anchored_position, (Vec2{0.0f, 20.0f}));
    EXPECT_EQ(b.panel->ui()->size, (Vec2{200.0f, 150.0f}));
    EXPECT_EQ(b.labels[0]->ui()->size, (Vec2{150.0f, 30.0f}));
    EXPECT_EQ(label_of(*b.labels[0])->font_size, 20);
    EXPECT_EQ(label_of(*b.labels[0])->text, "PAUSED") << "texts stay";
    EXPECT_EQ(b.buttons[1]->ui()->anchored_position, (Vec2{0.0f, -30.0f}));
    EXPECT_EQ(b.buttons[1]->ui()->size, (Vec2{100.0f, 25.0f}));
    EXPECT_EQ(label_of(*b.buttons[1])->font_size, 10);
    // Two pieces of one name take their descriptions in turn.
    EXPECT_EQ(b.buttons[2]->ui()->anchored_position, (Vec2{-25.0f, -60.0f}));
    EXPECT_EQ(b.buttons[3]->ui()->anchored_position, (Vec2{25.0f, -60.0f}));
    // The second twin took the second description and still has its own text.
    EXPECT_EQ(label_of(*b.buttons[3])->text, "Right");
    EXPECT_TRUE(b.panel->active_self()) << "an open board stays open";
    engine.frame(kDt);
    // The twins are 100 wide and only 50 apart, so they overlap; the tap at the right one's centre
    // must still run that one's operation alone.
    tap(*b.buttons[3]);
    EXPECT_EQ(clicks, (std::vector<std::string>{"right"})) << "clicks stay, at the new place";
}

TEST_F(BoardTest, TheBackdropCoversItsParentHiddenWithTheDimPicture) {
    GameObject& canvas = make_canvas(engine, "Canvas");
    GameObject& dim = build_backdrop(engine, "dim", canvas);
    EXPECT_EQ(dim.parent(), &canvas);
    EXPECT_FALSE(dim.active_self());
    // Stretching ties the backdrop to its parent's area, which is why no size is passed in.
    EXPECT_TRUE(dim.ui()->stretch);
    EXPECT_EQ(dim.sprite()->index, ui_art::dim);
}

}  // namespace
}  // namespace kb::kit

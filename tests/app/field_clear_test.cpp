// The real program's field games at the window shapes a player meets: no control shown on the screen (the
// pad, the action button, the corner and side buttons, the top bar's labels) covers a cell of the field,
// with the pad at its own size, at a size stored on a larger screen, and grown by the player to its
// largest; the egg games' corner controls stay off their walls. A window resized in the middle of a round
// lays the round out again at once, clear of the field as at its start, with nothing of the round changed.
// Each screen is drawn to a PNG under the build's test output, for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "app/runtime.h"
#include "app/runtime_steps.h"
#include "app/settings.h"
#include "battle/match/real_round/player_1_gen_stone.h"
#include "kit/key_navigator.h"
#include "platform/core/engine.h"
#include "platform/headless/offscreen_renderer.h"
#include "session/scroll_view.h"
#include "support/temp_dir.h"
#include "support/window_shapes.h"

namespace kb::app {
namespace {

constexpr float kDt = 1.0f / 60.0f;

using kb::test::Shape;
using kb::test::shape_name;

/// "w960h540": how test case names carry a shape.
std::string shape_tag(Shape s) {
    std::string tag = "w";
    return tag.append(std::to_string(s.width)).append("h").append(std::to_string(s.height));
}

/// A rectangle of screen pixels, y downward.
struct Box {
    float x0, y0, x1, y1;
    /// True when the two overlap by more than half a pixel both ways (touching edges do not meet).
    bool meets(const Box& o) const {
        return x1 > o.x0 + 0.5f && o.x1 > x0 + 0.5f && y1 > o.y0 + 0.5f && o.y1 > y0 + 0.5f;
    }
};

/// How the field's cells lie in the world: `columns` by `rows` square cells of side `cell`, the first
/// centred on (`first`, `first`).
struct Cells {
    int columns;
    int rows;
    float cell;
    float first;
};
constexpr Cells kBomberCells{17, 11, 1.0f, 0.0f};
constexpr Cells kTankCells{13, 13, 2.0f, 1.0f};

struct FieldGame {
    const char* name;               ///< the screenshot's name
    std::vector<const char*> path;  ///< the scenes loaded in turn
    Cells cells;
    std::vector<const char*> controls;  ///< the screen's controls (those shown are checked)
};

const std::vector<const char*> kBomberBar = {"sound_Btn", "go_setting", "go_big",         "go_small",
                                             "level_txt", "time_txt",   "life_remain_txt"};

std::vector<const char*> with(std::vector<const char*> a, const std::vector<const char*>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<const char*> kPad = {"joystick",      "joystick_up",    "joystick_down",
                                       "joystick_left", "joystick_right", "putBomb"};
const std::vector<const char*> kMazeSide = {"man_woman_btn", "hide_border_btn", "player_team_btn", "score"};

const FieldGame kGames[] = {
    {"tank",
     {"Bando_Play"},
     kTankCells,
     {"go_sound", "go_pause", "go_big", "go_small", "press_Left", "press_Right", "press_Up", "press_Down",
      "shoot", "shoot_display", "enemy_img", "enemy text", "life img", "life text", "level img",
      " level text"}},
    {"bomber", {"bomber_Bando_Play"}, kBomberCells, with(with(kBomberBar, kPad), {"score_txt"})},
    {"maze_classic", {"MainMenu", "Bando_Play"}, kBomberCells, with(with(kBomberBar, kPad), kMazeSide)},
    {"maze_new", {"Bando_Play_new"}, kBomberCells, with(with(kBomberBar, kPad), kMazeSide)},
    {"maze_continue", {"Bando_Play_conti"}, kBomberCells, with(with(kBomberBar, kPad), kMazeSide)},
    {"battle_1",
     {"play_multi"},
     kBomberCells,
     with(kPad, {"speaker", "btn_level", "btn_time", "go_big", "go_small", "go_pause"})},
    {"battle_2",
     {"play_multi_2"},
     kBomberCells,
     with(kPad, {"speaker", "btn_level", "btn_time", "go_big", "go_small", "go_pause"})},
};

/// The pad's size as a round begins.
enum class Pad {
    own,     ///< nothing stored: the size the screen gives it
    stored,  ///< a size stored on a 1920 by 1080 screen at its largest
    grown,   ///< grown with the pad-size button until it grows no more
};

const char* pad_name(Pad p) {
    return p == Pad::own ? "own" : p == Pad::stored ? "stored" : "grown";
}

class Program {
  public:
    Program(Shape shape, const test::TempDir& dir) {
        RuntimeConfig config = RuntimeConfig::from(parse_settings(std::vector<std::string>{}).settings);
        config.seed = 5;
        config.width = shape.width;
        config.height = shape.height;
        config.services.private_dir = dir.file("private");
        config.services.data_dir = dir.file("private");
        config.services.ads.load_delay_seconds = 0.0f;
        // No server: the battle waits for the other device, which is all its screen needs here.
        config.services.services.battle_server = "file://" + dir.file("no_battle_server") + "/";
        runtime_ = std::make_unique<Runtime>(std::move(config));
        runtime_->start(kDt);
    }

    Engine& engine() { return runtime_->engine(); }
    Preferences& prefs() { return runtime_->services().prefs(); }

    void run(float seconds) { test::run_for(*runtime_, seconds, kDt); }
    /// One frame in which no time passes: what moves with time stays where it is.
    void still_frame() { runtime_->tick(0.0f); }
    void tap(const std::string& name) { test::tap_centre(*runtime_, name, kDt); }

    Box canvas_box(const GameObject& o) {
        const Engine::ScreenRect r = engine().screen_rect(o);
        return {r.centre.x - r.size.x / 2, r.centre.y - r.size.y / 2, r.centre.x + r.size.x / 2,
                r.centre.y + r.size.y / 2};
    }

    Box world_box(Vec2 low, Vec2 high) {
        const Vec2 a = engine().world_to_screen(low);
        const Vec2 b = engine().world_to_screen(high);
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }

    /// Draws the frame to "<what>_<shape>.png" in the test output folder.
    void save(const std::string& what, Shape shape) {
        headless::OffscreenRenderer offscreen(1, 1);
        offscreen.render(engine());
        std::filesystem::create_directories(KABLOOM_SCREENSHOT_DIR);
        const std::string path =
            std::string(KABLOOM_SCREENSHOT_DIR) + "/" + what + "_" + shape_name(shape) + ".png";
        EXPECT_TRUE(offscreen.save_png(path)) << path;
    }

  private:
    std::unique_ptr<Runtime> runtime_;
};

/// True when the element shows a picture or a text (a transparent touch area covers nothing).
bool drawn(const GameObject& o) {
    const SpriteRenderer* s = o.sprite();
    const TextLabel* t = o.label_in_self_or_children();
    return (s && s->enabled && s->color.a > 0.0f) || (t && t->enabled);
}

/// Every cell of `game`'s field is on the screen and no shown control of the game meets one.
void expect_field_clear(Program& program, const FieldGame& game) {
    Engine& e = program.engine();
    std::vector<Box> cells;
    const Cells& c = game.cells;
    for (int col = 0; col < c.columns; ++col) {
        for (int row = 0; row < c.rows; ++row) {
            const Vec2 centre{c.first + c.cell * static_cast<float>(col),
                              c.first + c.cell * static_cast<float>(row)};
            cells.push_back(program.world_box(centre - Vec2{c.cell / 2, c.cell / 2},
                                              centre + Vec2{c.cell / 2, c.cell / 2}));
        }
    }
    const float sw = static_cast<float>(e.screen().width);
    const float sh = static_cast<float>(e.screen().height);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Box& b = cells[i];
        EXPECT_TRUE(b.x0 >= -0.5f && b.y0 >= -0.5f && b.x1 <= sw + 0.5f && b.y1 <= sh + 0.5f)
            << game.name << ": cell " << i << " is off the " << sw << "x" << sh << " screen";
    }
    int checked = 0;
    for (const char* name : game.controls) {
        GameObject* o = e.find(name);
        if (o == nullptr || !o->ui() || !drawn(*o))
            continue;
        ++checked;
        const Box b = program.canvas_box(*o);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_FALSE(b.meets(cells[i]))
                << game.name << ": \"" << name << "\" (" << b.x0 << ", " << b.y0 << " to " << b.x1 << ", "
                << b.y1 << ") covers cell " << i % static_cast<std::size_t>(c.rows) << " of column "
                << i / static_cast<std::size_t>(c.rows) << " (" << cells[i].x0 << ", " << cells[i].y0 << ")";
        }
    }
    EXPECT_GE(checked, 6) << game.name << ": the controls are on the screen";
}

const Shape kShapes[] = {{960, 540}, {1280, 720}, {800, 600}, {720, 1280}, {1920, 1080}};

class FieldClear : public ::testing::TestWithParam<std::tuple<Shape, int, Pad>> {
  protected:
    test::TempDir dir;
};

/// Loads `game`'s scenes in turn; true when its round's screen is up.
bool open_round(Program& program, const FieldGame& game) {
    for (const char* scene : game.path) {
        program.engine().load_scene(scene);
        program.run(0.5f);
    }
    return program.engine().find("go_big") != nullptr;
}

/// Player 1's battle map, as if player 2 had come, and its waiting board away, so the field shows.
void show_battle_field(Program& program) {
    if (battle::player_1_gen_stone* gen = battle::player_1_gen_stone::instances.get()) {
        gen->generate();
        program.run(0.1f);
    }
    if (GameObject* waiting = program.engine().find("go_loading"))
        waiting->set_active(false);
}

TEST_P(FieldClear, NoShownControlMeetsACellOfTheField) {
    const auto [shape, game_index, pad] = GetParam();
    const FieldGame& game = kGames[game_index];
    Program program(shape, dir);
    if (pad == Pad::stored)
        program.prefs().set_real("x_root", 0.6f * 1080.0f);
    ASSERT_TRUE(open_round(program, game)) << game.name << ": the round's screen is up";
    if (pad == Pad::grown) {
        for (int i = 0; i < 60; ++i)
            program.tap("go_big");
        program.run(0.2f);
    }
    show_battle_field(program);

    expect_field_clear(program, game);
    if (pad != Pad::grown)
        program.save(std::string("field_") + game.name + (pad == Pad::own ? "" : "_stored_pad"), shape);
    else
        program.save(std::string("field_") + game.name + "_grown_pad", shape);
}

std::string field_case_name(const ::testing::TestParamInfo<std::tuple<Shape, int, Pad>>& info) {
    const auto [shape, game, pad] = info.param;
    std::string name = kGames[game].name;
    return name.append("_").append(shape_tag(shape)).append("_").append(pad_name(pad));
}

INSTANTIATE_TEST_SUITE_P(Shapes, FieldClear,
                         ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::Range(0, 7),
                                            ::testing::Values(Pad::own, Pad::stored, Pad::grown)),
                         field_case_name);

/// What a round holds, as far as a resize could disturb it: every world object's place and whether it is
/// shown, every canvas element's text and whether it is shown, and the time scale.
struct RoundSnapshot {
    std::vector<std::string> lines;
    bool operator==(const RoundSnapshot&) const = default;
};

RoundSnapshot snapshot(const Engine& e) {
    RoundSnapshot out;
    for (const GameObject* o : e.objects()) {
        // The tank's backdrop follows the camera's view, which the fit moves.
        if (o->is_destroyed() || o->name() == "background_all")
            continue;
        std::string line = o->name() + (o->active_in_hierarchy() ? " shown" : " hidden");
        if (o->ui() == nullptr) {
            const Vec3 p = o->position();
            line += " at " + std::to_string(p.x) + ", " + std::to_string(p.y);
        } else if (const TextLabel* t = o->text()) {
            line += " \"" + t->text + "\"";
        }
        out.lines.push_back(std::move(line));
    }
    out.lines.push_back("time scale " + std::to_string(e.time().time_scale));
    return out;
}

/// The lines of `a` that `b` does not hold at the same index, for a readable failure.
std::string difference(const RoundSnapshot& a, const RoundSnapshot& b) {
    std::string out;
    for (std::size_t i = 0; i < std::max(a.lines.size(), b.lines.size()); ++i) {
        const std::string x = i < a.lines.size() ? a.lines[i] : "(none)";
        const std::string y = i < b.lines.size() ? b.lines[i] : "(none)";
        if (x != y)
            out += "\n  " + x + "  became  " + y;
    }
    return out;
}

/// How far past the screen's edges the rules make a menu button reach, as fractions of its height.
struct Reach {
    float right = 0.0f;
    float top = 0.0f;
    float around = 0.0f;  ///< past every edge
};
Reach reach_of(const std::string& name, float sw, float sh) {
    // The game select's text buttons are 8 a wide (a = 0.1 H) with their centre 4.1 a right of the middle:
    // on a screen narrower than 1.62 H they reach past its right edge (their left-aligned texts stay well
    // inside).
    if (name == "go_tank" || name == "go_1_player" || name == "go_2_player")
        return {.right = std::max(0.0f, sw / 2.0f + 0.81f * sh - sw) / sh};
    // The game select's title is 2 a high with its centre 4.2 a above the middle: 0.02 H past the top.
    if (name == "go_lbl")
        return {.top = 0.0201f};
    // The lobby's waiting board is W x 1.2 H with its centre 0.1 H above the middle, and its text fills it:
    // 0.2 H past the top.
    if (name == "board_text")
        return {.top = 0.2001f};
    // Home's backdrop button is 1.1 times the screen each way, centred: 0.05 of the screen past each edge.
    if (name == "btn_bg")
        return {.around = 0.0501f * std::max(1.0f, sw / sh)};
    return {};
}

/// Every shown button under `panel` (null: on the whole screen, where a menu's buttons may reach as far
/// as `reach_of` says) lies inside the screen.
void expect_buttons_inside(Program& program, const GameObject* panel, const std::string& what) {
    Engine& e = program.engine();
    const float sw = static_cast<float>(e.screen().width);
    const float sh = static_cast<float>(e.screen().height);
    int checked = 0;
    for (GameObject* o : e.objects()) {
        if (o->is_destroyed() || !o->active_in_hierarchy() || !o->ui() || !o->button())
            continue;
        const GameObject* up = o->parent();
        while (panel && up && up != panel)
            up = up->parent();
        if (panel && up == nullptr)
            continue;
        ++checked;
        const Box b = program.canvas_box(*o);
        const Reach reach = panel ? Reach{} : reach_of(o->name(), sw, sh);
        const float around = 0.5f + reach.around * sh;
        EXPECT_TRUE(b.x0 >= -around && b.y0 >= -around - reach.top * sh &&
                    b.x1 <= sw + around + reach.right * sh && b.y1 <= sh + around)
            << what << ": \"" << o->name() << "\" (" << b.x0 << ", " << b.y0 << " to " << b.x1 << ", " << b.y1
            << ") is off the " << sw << "x" << sh << " screen";
    }
    EXPECT_GE(checked, 1) << what << ": the screen shows buttons";
}

/// The control that opens a game's pause board, the board, and the action button the player presses.
struct PauseOf {
    const char* open;
    const char* board;
    const char* action;
};
PauseOf pause_of(const FieldGame& game) {
    const std::string name = game.name;
    if (name == "tank")
        return {"go_pause", "pause_board", "shoot"};
    if (name.rfind("battle", 0) == 0)
        return {"go_pause", "go_pause_board", "putBomb"};
    return {"go_setting", "setting", "putBomb"};
}

/// Every shown control of `game` lies inside the screen, as a round started at this size places it.
void expect_controls_inside(Program& program, const FieldGame& game) {
    Engine& e = program.engine();
    const float sw = static_cast<float>(e.screen().width);
    const float sh = static_cast<float>(e.screen().height);
    // The battle's pause button, 0.08 H high with its centre 0.03 H below the top edge, reaches 0.01 H
    // past it in every round.
    const float slack = 0.5f + 0.0101f * sh;
    for (const char* name : game.controls) {
        GameObject* o = e.find(name);
        if (o == nullptr || !o->ui() || !drawn(*o))
            continue;
        const Box b = program.canvas_box(*o);
        EXPECT_TRUE(b.x0 >= -slack && b.y0 >= -slack && b.x1 <= sw + slack && b.y1 <= sh + slack)
            << game.name << ": \"" << name << "\" (" << b.x0 << ", " << b.y0 << " to " << b.x1 << ", " << b.y1
            << ") is off the " << sw << "x" << sh << " screen";
    }
}

/// A round started at one window shape and the window resized to another in the middle of it.
struct Resize {
    Shape from;
    Shape to;
    bool grown = false;  ///< the pad grown to its largest first (and stored), on the larger screen
};
const Resize kResizes[] = {{{960, 540}, {720, 1280}},
                           {{720, 1280}, {1920, 1080}},
                           {{1280, 720}, {800, 600}},
                           {{1920, 1080}, {800, 600}, true}};

class FieldResize : public ::testing::TestWithParam<std::tuple<Resize, int>> {
  protected:
    test::TempDir dir;
};

TEST_P(FieldResize, TheRoundIsLaidOutAgainAndKeepsItsState) {
    const auto [resize, game_index] = GetParam();
    const FieldGame& game = kGames[game_index];
    const PauseOf pause = pause_of(game);
    Program program(resize.from, dir);
    Engine& e = program.engine();
    ASSERT_TRUE(open_round(program, game)) << game.name << ": the round's screen is up";
    show_battle_field(program);
    if (resize.grown) {
        for (int i = 0; i < 60; ++i)
            program.tap("go_big");
    }
    // Something under way: a bomb down (a shell fired), then a while of play.
    program.tap(pause.action);
    program.run(0.3f);

    program.still_frame();
    const RoundSnapshot before = snapshot(e);
    test::resize_to(e, resize.to);
    program.still_frame();
    const Viewport::Size to = Viewport::landscape_screen(resize.to.width, resize.to.height);
    ASSERT_EQ(e.screen().width, to.width) << game.name << ": the round is laid out for the new screen";
    ASSERT_EQ(e.screen().height, to.height);
    const RoundSnapshot after = snapshot(e);
    EXPECT_TRUE(after == before) << game.name
                                 << ": the resize changed the round:" << difference(before, after);
    expect_field_clear(program, game);
    expect_controls_inside(program, game);
    program.save(std::string("resized_") + game.name + "_from_" + shape_name(resize.from), resize.to);

    // Its boards at the new size: the pause board, then the controls board over it.
    program.tap(pause.open);
    GameObject* board = e.find(pause.board);
    ASSERT_NE(board, nullptr) << game.name << ": \"" << pause.open << "\" opens \"" << pause.board << "\"";
    expect_buttons_inside(program, board, std::string(game.name) + " " + pause.board);
    program.save(std::string("resized_") + game.name + "_pause_from_" + shape_name(resize.from), resize.to);
    program.tap("btn_help");
    GameObject* help = e.find("help_board");
    ASSERT_NE(help, nullptr) << game.name << ": the \"?\" opens the controls board";
    expect_buttons_inside(program, help, std::string(game.name) + " help_board");
}

/// "w960h540_to_w720h1280": how test case names carry a resize.
std::string resize_tag(const Resize& r) {
    return shape_tag(r.from).append("_to_").append(shape_tag(r.to));
}

std::string resize_case_name(const ::testing::TestParamInfo<std::tuple<Resize, int>>& info) {
    const auto [resize, game] = info.param;
    std::string name = std::string(kGames[game].name).append("_").append(resize_tag(resize));
    return resize.grown ? name.append("_grown_pad") : name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, FieldResize,
                         ::testing::Combine(::testing::ValuesIn(kResizes), ::testing::Range(0, 7)),
                         resize_case_name);

TEST(FieldResizeEarly, AResizeAsTheRoundIsBuiltLaysItOutForTheNewSize) {
    // The resize comes between the frame that builds the round's screen and its first frame, before any
    // of its behaviours started: what the scene's builder placed follows as well as what the starts place.
    for (const FieldGame& game : kGames) {
        test::TempDir dir;
        Program program({1920, 1080}, dir);
        Engine& e = program.engine();
        for (std::size_t i = 0; i + 1 < game.path.size(); ++i) {
            e.load_scene(game.path[i]);
            program.run(0.5f);
        }
        e.load_scene(game.path.back());
        program.still_frame();
        ASSERT_FALSE(e.scene_started()) << game.name;
        test::resize_to(e, {800, 600});
        program.run(0.5f);
        ASSERT_TRUE(e.find("go_big")) << game.name << ": the round's screen is up";
        EXPECT_EQ(e.screen().width, 800) << game.name;
        show_battle_field(program);
        expect_field_clear(program, game);
        expect_controls_inside(program, game);
    }
}

/// A key on the screen's first frame, down then up.
void key(Program& program, const char* name) {
    program.engine().input().queue(KeyEvent{name, true});
    program.still_frame();
    program.engine().input().queue(KeyEvent{name, false});
    program.still_frame();
}

TEST(FieldResizeKeys, TheHighlightOnAnOpenBoardSurvivesAResize) {
    test::TempDir dir;
    Program program({960, 540}, dir);
    Engine& e = program.engine();
    ASSERT_TRUE(open_round(program, kGames[1])) << "the bomber's round is up";
    key(program, "Escape");
    GameObject* board = e.find("setting");
    ASSERT_NE(board, nullptr) << "Escape opens the settings board";
    key(program, "Down");
    GameObject* chosen = kit::KeyNavigator::of(e).highlighted();
    ASSERT_NE(chosen, nullptr);
    ASSERT_EQ(chosen->name(), "go_restart_p") << "Down moves the frame from Continue";

    test::resize_to(e, {720, 1280});
    program.still_frame();
    ASSERT_EQ(e.screen().width, 720);
    EXPECT_EQ(kit::KeyNavigator::of(e).highlighted(), chosen) << "the same button stays framed";
    EXPECT_TRUE(board->active_in_hierarchy()) << "the board stays open";
    GameObject* frame = e.find("key_focus");
    ASSERT_NE(frame, nullptr) << "the frame is drawn";
    const Box framed = program.canvas_box(*frame);
    const Box button = program.canvas_box(*chosen);
    EXPECT_NEAR(framed.x0, button.x0, 0.5f) << "the frame sits on the button where it is now";
    EXPECT_NEAR(framed.y1, button.y1, 0.5f);
    // The keys go on from the new places: Up frames Continue again, and Return presses it.
    key(program, "Up");
    ASSERT_NE(kit::KeyNavigator::of(e).highlighted(), nullptr);
    EXPECT_EQ(kit::KeyNavigator::of(e).highlighted()->name(), "go_continue");
    key(program, "Return");
    EXPECT_FALSE(board->active_in_hierarchy()) << "Continue closed the board";
}

/// Every shown canvas element's name and screen rect, in creation order.
std::vector<std::string> canvas_places(Program& program) {
    std::vector<std::string> out;
    for (GameObject* o : program.engine().objects()) {
        if (o->is_destroyed() || !o->active_in_hierarchy() || !o->ui())
            continue;
        const Box b = program.canvas_box(*o);
        out.push_back(o->name() + " " + std::to_string(b.x0) + " " + std::to_string(b.y0) + " " +
                      std::to_string(b.x1) + " " + std::to_string(b.y1));
    }
    return out;
}

/// A menu screen and how to open it from Home.
struct Menu {
    const char* name;   ///< the case's and the screenshot's name
    const char* scene;  ///< loaded after Home (null: Home itself)
    float wait;         ///< seconds to let it settle (the main menu's first opening shows "Loading" a while)
    int levels = 0;  ///< the bomber levels reached, so the level select has rows to scroll (0: none stored)
    const char* key = "Down";     ///< pressed once it is up: moves the highlight, or opens a board
    const char* board = nullptr;  ///< a board open before the resize
    bool show_board = false;      ///< `board` is shown as the screen's own flow would show it, not by `key`
};
const Menu kMenus[] = {
    {"home", nullptr, 0.5f},
    {"home_quit_board", nullptr, 0.5f, 0, "Escape", "quit_board"},
    {"game_select", "home_bomb", 0.5f},
    {"main_menu", "MainMenu", 5.0f},
    {"level_select", "Bando_Menu", 0.5f, 40},
    {"battle_lobby", "multi_list_battle", 0.5f},
    // As a join that waits for the other device shows it.
    {"battle_lobby_waiting", "multi_list_battle", 0.5f, 0, "Down", "group_waiting_pl2", true},
    {"battle_levels", "multi_list_level", 0.5f},
};

/// `menu` opened in `program`, its board shown, its key pressed and, on a list that scrolls, the list
/// scrolled part way.
void open_menu(Program& program, const Menu& menu) {
    if (menu.levels > 0)
        program.prefs().set_int("max_level_bomb", menu.levels);
    program.run(0.2f);
    if (menu.scene != nullptr)
        program.engine().load_scene(menu.scene);
    program.run(menu.wait);
    if (menu.show_board) {
        GameObject* board = program.engine().find_any(menu.board);
        ASSERT_NE(board, nullptr) << menu.name;
        board->set_active(true);
        program.still_frame();
    }
    key(program, menu.key);
    if (GameObject* view = program.engine().find("Scroll_View")) {
        if (session::ScrollView* scroll = view->get<session::ScrollView>()) {
            const Vec2 range = scroll->offset_range();
            scroll->set_offset(range.x + 0.5f * (range.y - range.x));
        }
    }
    program.still_frame();
}

/// A shown canvas element: its name, font (0: no label of its own) and screen rectangle.
struct Placed {
    std::string name;
    int font;
    Box box;
};

/// Every shown canvas element but the key frame, in creation order.
std::vector<Placed> placed(Program& program) {
    std::vector<Placed> out;
    for (GameObject* o : program.engine().objects()) {
        if (o->is_destroyed() || !o->active_in_hierarchy() || !o->ui() || o->name() == "key_focus")
            continue;
        out.push_back({o->name(), o->text() ? o->text()->font_size : 0, program.canvas_box(*o)});
    }
    return out;
}

/// `got` holds the elements of `want` in the same order, with the same fonts, each edge within a pixel.
void expect_same_places(const std::vector<Placed>& got, const std::vector<Placed>& want,
                        const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what << ": the same elements are shown";
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Placed& g = got[i];
        const Placed& w = want[i];
        ASSERT_EQ(g.name, w.name) << what << ": element " << i;
        EXPECT_EQ(g.font, w.font) << what << ": \"" << g.name << "\"'s font";
        const bool near = std::abs(g.box.x0 - w.box.x0) <= 1.0f && std::abs(g.box.y0 - w.box.y0) <= 1.0f &&
                          std::abs(g.box.x1 - w.box.x1) <= 1.0f && std::abs(g.box.y1 - w.box.y1) <= 1.0f;
        EXPECT_TRUE(near) << what << ": \"" << g.name << "\" at (" << g.box.x0 << ", " << g.box.y0 << " to "
                          << g.box.x1 << ", " << g.box.y1 << "), opened at this size (" << w.box.x0 << ", "
                          << w.box.y0 << " to " << w.box.x1 << ", " << w.box.y1 << ")";
    }
}

class FieldResizeMenus : public ::testing::TestWithParam<std::tuple<Resize, int>> {};

/// A menu screen is laid out again on a resize (a window resize, a full screen) just as the same screen
/// opened at the new size lays it out, with its highlight, its scroll position and its rows kept.
TEST_P(FieldResizeMenus, TheScreenIsLaidOutAgainAsIfOpenedAtTheNewSize) {
    const auto [r, index] = GetParam();
    const Menu& menu = kMenus[index];
    test::TempDir dir, fresh_dir;
    Program program(r.from, dir);
    Engine& e = program.engine();
    open_menu(program, menu);
    GameObject* chosen = kit::KeyNavigator::of(e).highlighted();
    ASSERT_NE(chosen, nullptr) << menu.name << ": a button is highlighted";
    GameObject* board = menu.board != nullptr ? e.find_any(menu.board) : nullptr;
    const std::size_t objects = e.objects().size();

    if (menu.board != nullptr) {
        ASSERT_TRUE(board != nullptr && board->active_in_hierarchy()) << menu.name << ": the board is open";
    }

    test::resize_to(e, r.to);
    program.still_frame();
    if (board != nullptr) {
        EXPECT_TRUE(board->active_in_hierarchy()) << menu.name << ": the board stays open";
    }
    const Viewport::Size to = Viewport::landscape_screen(r.to.width, r.to.height);
    ASSERT_EQ(e.screen().width, to.width) << menu.name << ": the screen takes the new size";
    ASSERT_EQ(e.screen().height, to.height);
    EXPECT_EQ(e.objects().size(), objects) << menu.name << ": nothing was built again";
    EXPECT_EQ(kit::KeyNavigator::of(e).highlighted(), chosen)
        << menu.name << ": the same button stays framed";

    // Down may frame another button in a window opened at the new size (the keys pick by the places):
    // the frame is checked on the button kept, and left out of the comparison.
    GameObject* frame = e.find("key_focus");
    ASSERT_NE(frame, nullptr) << menu.name << ": the frame is drawn";
    const Box framed = program.canvas_box(*frame);
    const Box button = program.canvas_box(*chosen);
    EXPECT_NEAR(framed.x0, button.x0, 0.5f) << menu.name << ": the frame sits on the button where it is now";
    EXPECT_NEAR(framed.y1, button.y1, 0.5f) << menu.name;

    Program fresh(r.to, fresh_dir);
    open_menu(fresh, menu);
    const std::vector<Placed> places = placed(program);
    EXPECT_GE(places.size(), 4u);
    expect_same_places(places, placed(fresh), std::string(menu.name) + " from " + shape_name(r.from));
    expect_buttons_inside(program, nullptr, menu.name);
    program.save(std::string("resized_") + menu.name + "_from_" + shape_name(r.from), r.to);
}

/// "<menu>_<shape or resize>".
template <class Where>
std::string menu_case_name(const ::testing::TestParamInfo<std::tuple<Where, int>>& info) {
    const auto& [where, menu] = info.param;
    std::string tag;
    if constexpr (std::is_same_v<Where, Shape>)
        tag = shape_tag(where);
    else
        tag = resize_tag(where);
    return std::string(kMenus[menu].name).append("_").append(tag);
}

INSTANTIATE_TEST_SUITE_P(Shapes, FieldResizeMenus,
                         ::testing::Combine(::testing::ValuesIn(kResizes),
                                            ::testing::Range(0, static_cast<int>(std::size(kMenus)))),
                         menu_case_name<Resize>);

class MenusInside : public ::testing::TestWithParam<std::tuple<Shape, int>> {};

TEST_P(MenusInside, EveryButtonIsInsideTheScreen) {
    const auto [shape, index] = GetParam();
    test::TempDir dir;
    Program program(shape, dir);
    open_menu(program, kMenus[index]);
    expect_buttons_inside(program, nullptr, kMenus[index].name);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenusInside,
                         ::testing::Combine(::testing::ValuesIn(kShapes),
                                            ::testing::Range(0, static_cast<int>(std::size(kMenus)))),
                         menu_case_name<Shape>);

/// After a resize on a menu screen, the next screen is built for the new size just as in a window opened
/// at that size.
TEST(FieldResizeNextScreen, IsBuiltForTheNewSize) {
    auto to_game_select = [](Program& p) {
        p.run(0.2f);
        p.engine().load_scene("home_bomb");
        p.run(0.2f);
    };
    test::TempDir dir;
    Program program({960, 540}, dir);
    Engine& e = program.engine();
    to_game_select(program);
    test::resize_to(e, {720, 1280});
    program.still_frame();
    EXPECT_EQ(e.screen().width, 720) << "the game select takes the new screen";
    EXPECT_EQ(e.viewport().surface_width, 720) << "drawn on the new picture";
    e.load_scene("Home");
    program.run(0.5f);
    ASSERT_EQ(e.screen().width, 720);
    ASSERT_EQ(e.screen().height, 540);

    test::TempDir fresh_dir;
    Program fresh({720, 1280}, fresh_dir);
    to_game_select(fresh);
    fresh.still_frame();
    fresh.engine().load_scene("Home");
    fresh.run(0.5f);
    const std::vector<std::string> places = canvas_places(program);
    EXPECT_GE(places.size(), 6u);
    EXPECT_EQ(places, canvas_places(fresh));
}

/// The egg games: their corner labels and buttons stay off the side walls.
class WallsClear : public ::testing::TestWithParam<std::tuple<Shape, const char*>> {
  protected:
    test::TempDir dir;
};

/// The egg screen's corner labels and buttons stay off its side walls.
void expect_walls_clear(Program& program, const std::string& scene) {
    Engine& e = program.engine();
    std::vector<Box> walls;
    for (const char* name : {"wall_left", "wall_right"}) {
        GameObject* w = e.find(name);
        ASSERT_NE(w, nullptr) << name;
        ASSERT_NE(w->sprite(), nullptr);
        const Vec2 half = w->sprite()->size * 0.5f;
        walls.push_back(program.world_box(w->position().xy() - half, w->position().xy() + half));
    }
    int checked = 0;
    for (const char* name : {"txtScore", "score_text", "Level_text", "btnPause", "btnSetting", "sound_Btn",
                             "change_images_Btn"}) {
        GameObject* o = e.find(name);
        if (o == nullptr)
            continue;
        ++checked;
        const Box b = program.canvas_box(*o);
        for (const Box& w : walls)
            EXPECT_FALSE(b.meets(w)) << scene << ": \"" << name << "\" (" << b.x0 << " to " << b.x1
                                     << ") meets a wall (" << w.x0 << " to " << w.x1 << ")";
    }
    EXPECT_GE(checked, 4) << scene;
}

TEST_P(WallsClear, TheCornerControlsStayOffTheWalls) {
    const auto [shape, scene] = GetParam();
    Program program(shape, dir);
    program.engine().load_scene(scene);
    program.run(2.0f);  // past the map game's level title
    expect_walls_clear(program, scene);
    program.save(std::string("walls_") + scene, shape);
}

TEST_P(WallsClear, AResizeFitsTheCornerControlsBesideTheWallsAgain) {
    const auto [shape, scene] = GetParam();
    // From each shape to the narrowest landscape one, and from that to each.
    const Shape narrow{800, 600};
    for (const Resize& r : {Resize{shape, narrow}, Resize{narrow, shape}}) {
        test::TempDir here;
        Program program(r.from, here);
        Engine& e = program.engine();
        e.load_scene(scene);
        program.run(2.0f);
        program.still_frame();
        const RoundSnapshot before = snapshot(e);
        test::resize_to(e, r.to);
        program.still_frame();
        ASSERT_EQ(e.screen().width, Viewport::landscape_screen(r.to.width, r.to.height).width);
        const RoundSnapshot after = snapshot(e);
        EXPECT_TRUE(after == before) << scene
                                     << ": the resize changed the game:" << difference(before, after);
        expect_walls_clear(program, scene);
        program.tap("btnSetting");
        GameObject* board = e.find("setting");
        ASSERT_NE(board, nullptr) << scene << ": \"Menu\" opens the settings board";
        expect_buttons_inside(program, board, std::string(scene) + " setting");
        program.save(std::string("resized_walls_") + scene + "_from_" + shape_name(r.from), r.to);
    }
}

std::string walls_case_name(const ::testing::TestParamInfo<std::tuple<Shape, const char*>>& info) {
    const auto [shape, scene] = info.param;
    return std::string(scene).append("_").append(shape_tag(shape));
}

INSTANTIATE_TEST_SUITE_P(Shapes, WallsClear,
                         ::testing::Combine(::testing::ValuesIn(kShapes),
                                            ::testing::Values("GamePlay", "BanDo_Play")),
                         walls_case_name);

}  // namespace
}  // namespace kb::app

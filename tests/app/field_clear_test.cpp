// The real program's field games at the window shapes a player meets: no control shown on the screen (the
// pad, the action button, the corner and side buttons, the top bar's labels) covers a cell of the field,
// with the pad at its own size, at a size stored on a larger screen, and grown by the player to its
// largest; the egg games' corner controls stay off their walls. Each screen is drawn to a PNG under the
// build's test output, for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/runtime.h"
#include "app/runtime_steps.h"
#include "app/settings.h"
#include "battle/match/real_round/player_1_gen_stone.h"
#include "platform/core/engine.h"
#include "platform/headless/offscreen_renderer.h"
#include "support/temp_dir.h"
#include "support/window_shapes.h"

namespace kb::app {
namespace {

constexpr float kDt = 1.0f / 60.0f;

using kb::test::Shape;
using kb::test::shape_name;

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

const Shape kShapes[] = {{960, 540}, {1280, 720}, {800, 600}, {720, 1280}, {1920, 1080}};

class FieldClear : public ::testing::TestWithParam<std::tuple<Shape, int, Pad>> {
  protected:
    test::TempDir dir;
};

TEST_P(FieldClear, NoShownControlMeetsACellOfTheField) {
    const auto [shape, game_index, pad] = GetParam();
    const FieldGame& game = kGames[game_index];
    Program program(shape, dir);
    Engine& e = program.engine();
    if (pad == Pad::stored)
        program.prefs().set_real("x_root", 0.6f * 1080.0f);
    for (const char* scene : game.path) {
        e.load_scene(scene);
        program.run(0.5f);
    }
    ASSERT_TRUE(e.find("go_big")) << game.name << ": the round's screen is up";
    if (pad == Pad::grown) {
        for (int i = 0; i < 60; ++i)
            program.tap("go_big");
        program.run(0.2f);
    }
    if (battle::player_1_gen_stone* gen = battle::player_1_gen_stone::instances.get()) {
        gen->generate();  // player 1's map, as if player 2 had come, to show the field in the picture
        program.run(0.1f);
    }
    if (GameObject* waiting = e.find("go_loading"))
        waiting->set_active(false);  // the battle's waiting board, to show the field in the picture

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
    if (pad != Pad::grown)
        program.save(std::string("field_") + game.name + (pad == Pad::own ? "" : "_stored_pad"), shape);
    else
        program.save(std::string("field_") + game.name + "_grown_pad", shape);
}

std::string field_case_name(const ::testing::TestParamInfo<std::tuple<Shape, int, Pad>>& info) {
    const auto [shape, game, pad] = info.param;
    std::string name = kGames[game].name;
    name.append("_w").append(std::to_string(shape.width)).append("h").append(std::to_string(shape.height));
    return name.append("_").append(pad_name(pad));
}

INSTANTIATE_TEST_SUITE_P(Shapes, FieldClear,
                         ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::Range(0, 7),
                                            ::testing::Values(Pad::own, Pad::stored, Pad::grown)),
                         field_case_name);

/// The egg games: their corner labels and buttons stay off the side walls.
class WallsClear : public ::testing::TestWithParam<std::tuple<Shape, const char*>> {
  protected:
    test::TempDir dir;
};

TEST_P(WallsClear, TheCornerControlsStayOffTheWalls) {
    const auto [shape, scene] = GetParam();
    Program program(shape, dir);
    Engine& e = program.engine();
    e.load_scene(scene);
    program.run(2.0f);  // past the map game's level title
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
    program.save(std::string("walls_") + scene, shape);
}

std::string walls_case_name(const ::testing::TestParamInfo<std::tuple<Shape, const char*>>& info) {
    const auto [shape, scene] = info.param;
    std::string name = scene;
    return name.append("_w")
        .append(std::to_string(shape.width))
        .append("h")
        .append(std::to_string(shape.height));
}

INSTANTIATE_TEST_SUITE_P(Shapes, WallsClear,
                         ::testing::Combine(::testing::ValuesIn(kShapes),
                                            ::testing::Values("GamePlay", "BanDo_Play")),
                         walls_case_name);

}  // namespace
}  // namespace kb::app

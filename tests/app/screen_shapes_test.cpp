// The real program's screens at the window shapes a player meets: a landscape window and a portrait one.
// Each screen is drawn to a PNG under the build's test output, for a person to look at, and checked: the
// screen is landscape, every label and button lies inside it, and the bars of a letterboxed window are
// empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/runtime.h"
#include "app/runtime_steps.h"
#include "app/settings.h"
#include "kit/board.h"
#include "kit/ui_art.h"
#include "platform/core/engine.h"
#include "platform/headless/offscreen_renderer.h"
#include "platform/render/advert_card.h"
#include "platform/services/simulated_ad_network.h"
#include "support/temp_dir.h"
#include "support/window_shapes.h"

namespace kb::app {
namespace {

constexpr float kDt = 1.0f / 60.0f;

using kb::test::Shape;
using kb::test::shape_name;

// Starts a fresh program for each test and window shape. The tests move it to a screen with run
// and tap, then call check_screen for the checks that apply everywhere before making their own.
class ScreenShapes : public ::testing::TestWithParam<Shape> {
  protected:
    void SetUp() override {
        // An empty argument list gives the default settings, which the lines below adjust for the
        // test. The fixed seed keeps random choices the same from run to run, so pictures can be
        // compared.
        RuntimeConfig config = RuntimeConfig::from(parse_settings(std::vector<std::string>{}).settings);
        config.seed = 3;
        // This is the window's size. The engine's screen may be smaller, because a tall window is
        // letterboxed, so the checks below keep the two apart.
        config.width = GetParam().width;
        config.height = GetParam().height;
        config.services.private_dir = dir.file("private");
        config.services.data_dir = dir.file("private");
        // With no loading delay an advert can arrive on the next frame, which the advert test
        // relies on.
        config.services.ads.load_delay_seconds = 0.0f;
        runtime = std::make_unique<Runtime>(std::move(config));
        runtime->start(kDt);
    }

    Engine& engine() { return runtime->engine(); }

    // The frame count is rounded to the nearest whole number: 0.5 seconds gives 30 frames and 2.5
    // seconds gives 150.
    void run(float seconds) { test::run_for(*runtime, seconds, kDt); }

    /// A pointer press and release at the centre of the first shown object named `name`.
    void tap(const std::string& name) { test::tap_centre(*runtime, name, kDt); }

    /// Draws the frame to "<what>_<shape>.png" in the test output folder and checks it.
    void check_screen(const std::string& what) {
        const Screen& s = engine().screen();
        // The small allowance covers a ratio that falls just short of the limit because width and
        // height are whole pixels.
        EXPECT_GE(static_cast<float>(s.width) / static_cast<float>(s.height), Viewport::kMinAspect - 0.01f)
            << what << ": the screen is landscape";
        // The starting size of 1 by 1 is only a placeholder: rendering is expected to bring the
        // picture to the window's size, which is asserted after saving.
        headless::OffscreenRenderer offscreen(1, 1);
        offscreen.render(engine());
        // Takes a top left corner and a size in screen coordinates, and allows one pixel over each
        // edge for rounding.
        auto inside = [&](float x, float y, float w, float h) {
            return x >= -1 && y >= -1 && x + w <= s.width + 1 && y + h <= s.height + 1;
        };
        for (GameObject* o : engine().canvas_order()) {
            if (!o->active_in_hierarchy())
                continue;
            // The result is empty for an object without text to measure, so such objects skip both
            // text checks. Otherwise the text must fit its own box and also the screen, since a
            // box may itself reach past the edge.
            if (auto t = offscreen.frame_renderer()->canvas_text_rect(engine(), *o)) {
                const Engine::ScreenRect box = engine().screen_rect(*o);
                // The box is given by its centre and size, so its edges lie half a size away. A
                // box centred at 100 and 60 wide accepts text from 69 to 131, counting the one
                // pixel allowance.
                EXPECT_TRUE(t->x >= box.centre.x - box.size.x / 2 - 1 &&
                            t->x + t->w <= box.centre.x + box.size.x / 2 + 1 &&
                            t->y >= box.centre.y - box.size.y / 2 - 1 &&
                            t->y + t->h <= box.centre.y + box.size.y / 2 + 1)
                    << what << ": the text \"" << o->text()->text << "\" (" << o->text()->font_size
                    << " px) of \"" << o->name() << "\" runs out of its " << box.size.x << " x " << box.size.y
                    << " box (" << t->w << " x " << t->h << ")";
                EXPECT_TRUE(inside(t->x, t->y, t->w, t->h))
                    << what << ": the text \"" << o->text()->text << "\" of \"" << o->name()
                    << "\" is drawn outside the " << s.width << "x" << s.height << " screen at " << t->x
                    << ", " << t->y << " (" << t->w << " x " << t->h << ")";
            }
            // A button's picture; a backdrop as large as the screen may overhang it.
            const Engine::ScreenRect r = engine().screen_rect(*o);
            const bool picture = o->sprite() && o->sprite()->enabled && !o->sprite()->sheet.empty() &&
                                 o->sprite()->color.a > 0.0f;  // an invisible touch area may overhang
            // A button is checked when it is smaller than the screen in at least one direction.
            // Only one that covers the screen both ways counts as a backdrop and is let off.
            if (o->button() && picture && (r.size.x < s.width || r.size.y < s.height)) {
                EXPECT_TRUE(inside(r.centre.x - r.size.x / 2, r.centre.y - r.size.y / 2, r.size.x, r.size.y))
                    << what << ": the button \"" << o->name() << "\" reaches outside the " << s.width << "x"
                    << s.height << " screen (centre " << r.centre.x << ", " << r.centre.y << ", size "
                    << r.size.x << " x " << r.size.y << ")";
            }
        }

        // The folder must exist before the picture is saved; creating it again for a later screen
        // does no harm.
        std::filesystem::create_directories(KABLOOM_SCREENSHOT_DIR);
        const std::string path =
            std::string(KABLOOM_SCREENSHOT_DIR) + "/" + what + "_" + shape_name(GetParam()) + ".png";
        // A failed ASSERT here leaves only check_screen, so the calling test still goes on with
        // its remaining steps.
        ASSERT_TRUE(offscreen.save_png(path)) << path;
        const Viewport v = engine().viewport();
        ASSERT_EQ(offscreen.width(), GetParam().width);
        ASSERT_EQ(offscreen.height(), GetParam().height);
        // Bars thinner than two pixels are not probed, because rounding could put a sample on the
        // picture's edge.
        if (v.y >= 2.0f) {
            // The bars above and below the band stay black; the band holds the game.
            for (int x : {0, GetParam().width / 2, GetParam().width - 1}) {
                // Samples the first row of the window, the last whole row of the top bar and the
                // last row of the window. With a bar 40.5 pixels high the middle sample is row 39.
                for (int y : {0, static_cast<int>(v.y) - 1, GetParam().height - 1}) {
                    const SDL_Color c = offscreen.pixel(x, y);
                    EXPECT_TRUE(c.r == 0 && c.g == 0 && c.b == 0) << what << ": bar pixel " << x << ", " << y;
                }
            }
        }
        // Counts samples that are not nearly black along the middle row of the band, one every
        // eighth pixel. More than half must be lit: a screen 960 wide gives 120 samples and needs
        // at least 61.
        int lit = 0;
        for (int x = 0; x < s.width; x += 8) {
            const SDL_Color c = offscreen.pixel(x, static_cast<int>(v.y + s.height / 2.0f));
            lit += c.r + c.g + c.b > 30;
        }
        EXPECT_GT(lit, s.width / 16) << what << ": the band across the middle is drawn";
    }

    test::TempDir dir;
    std::unique_ptr<Runtime> runtime;
};

TEST_P(ScreenShapes, TheHomeAndGameSelectScreensShowWhole) {
    check_screen("home");
    tap("Kabloom");
    // Gives the tap half a second to bring up the next screen before its name is asserted.
    run(0.5f);
    ASSERT_EQ(engine().screen_name(), "home_bomb");
    check_screen("game_select");

    // The Back button and the title keep clear of the frame drawn around the screen: its light band ends
    // this many pixels in from the top and left edges.
    headless::OffscreenRenderer offscreen(1, 1);
    offscreen.render(engine());
    const Viewport v = engine().viewport();
    // Walks up to 80 pixels from a starting point in the given direction and returns the step at
    // which the first light stretch ends. Light pixels at steps 10 to 13 return 14; 0 means no
    // such stretch ended within reach. The viewport's offset is added to each sample, so the
    // result counts from the screen's corner, like screen_rect.
    auto band_end = [&](int dx, int dy, int x0, int y0) {
        bool seen = false;
        for (int i = 0; i < 80; ++i) {
            const SDL_Color c =
                offscreen.pixel(static_cast<int>(v.x) + x0 + dx * i, static_cast<int>(v.y) + y0 + dy * i);
            const bool light = c.r > 200 && c.g > 170 && c.b > 120;
            if (light)
                seen = true;
            else if (seen)
                return static_cast<float>(i);
        }
        return 0.0f;
    };
    // Both walks start at the middle of an edge, where they cross the frame straight on and miss
    // its corners.
    const float top_edge = band_end(0, 1, engine().screen().width / 2, 0);
    const float left_edge = band_end(1, 0, 0, engine().screen().height / 2);
    ASSERT_GT(top_edge, 0.0f) << "the frame shows";
    // Only the top and left edges were measured, so the width and height are accepted but left
    // unnamed and unused.
    auto inside_frame = [&](float x, float y, float, float) { return x >= left_edge && y >= top_edge; };
    GameObject* back = engine().find("btn_back");
    ASSERT_NE(back, nullptr);
    const Engine::ScreenRect b = engine().screen_rect(*back);
    EXPECT_TRUE(inside_frame(b.centre.x - b.size.x / 2, b.centre.y - b.size.y / 2, b.size.x, b.size.y))
        << "Back overlaps the frame";
    GameObject* title = engine().find("go_lbl");
    ASSERT_NE(title, nullptr);
    const auto t = offscreen.frame_renderer()->canvas_text_rect(engine(), *title);
    ASSERT_TRUE(t.has_value());
    EXPECT_TRUE(inside_frame(t->x, t->y, t->w, t->h)) << "\"Select Game\" overlaps the frame";
}

TEST_P(ScreenShapes, TheBomberPauseBoardShowsWholeAndAPointerOnTheWindowReachesIt) {
    engine().load_scene("bomber_Bando_Play");
    run(1.0f);
    tap("go_setting");
    run(0.2f);
    GameObject* board = engine().find("setting");
    ASSERT_NE(board, nullptr) << "the pause board is shown";
    check_screen("bomber_pause");

    // "Continue" pressed where it is drawn on the whole picture: the pointer is mapped into the screen.
    GameObject* cont = engine().find("go_continue");
    ASSERT_NE(cont, nullptr);
    // Takes the button's centre out to window coordinates and back in through to_screen, as a real
    // pointer would come. If the two mappings disagreed, for instance about the bar's height, the
    // press would miss the button.
    const Vec2 at = engine().viewport().to_surface(engine().screen_rect(*cont).centre);
    engine().input().queue(PointerEvent{PointerEventKind::down, 0, engine().viewport().to_screen(at)});
    runtime->tick(kDt);
    engine().input().queue(PointerEvent{PointerEventKind::up, 0, engine().viewport().to_screen(at)});
    runtime->tick(kDt);
    // The lookup finds shown objects, so a null result means the board has been hidden or removed.
    EXPECT_EQ(engine().find("setting"), nullptr) << "Continue closed the board";
}

TEST_P(ScreenShapes, TheTankPauseBoardDimsTheFieldUnderAFrameInsideTheScreen) {
    engine().load_scene("Bando_Play");
    run(2.5f);  // the field arrives
    ASSERT_EQ(engine().screen_name(), "Bando_Play");
    const float W = static_cast<float>(engine().screen().width);
    const float H = static_cast<float>(engine().screen().height);
    // Points of the screen above and below where the board's buttons lie, clear of the corner controls.
    std::vector<Vec2> points;
    // The board's centre is at 0.3 H and its buttons lie 0.22 H and 0.35 H lower, each 0.1 H high,
    // so they span about 0.47 H to 0.70 H. Rows at 0.1 H and 0.96 H stay clear of them.
    for (float y : {0.1f * H, 0.96f * H})
        for (float x = 0.12f * W; x < 0.8f * W; x += 0.04f * W)
            points.push_back({x, y});
    // Draws the current frame and returns the sum of red, green and blue at each point, from 0 to
    // 765. The order follows points, so results of two calls can be compared index by index.
    auto colours = [&] {
        headless::OffscreenRenderer offscreen(1, 1);
        offscreen.render(engine());
        std::vector<int> sums;
        for (Vec2 p : points) {
            const Vec2 at = engine().viewport().to_surface(p);
            const SDL_Color c = offscreen.pixel(static_cast<int>(at.x), static_cast<int>(at.y));
            sums.push_back(c.r + c.g + c.b);
        }
        return sums;
    };
    // Must be sampled before the pause tap, as the undimmed field is the reference for the
    // comparison at the end.
    const std::vector<int> field = colours();
    tap("go_pause");
    run(0.2f);
    GameObject* board = engine().find("pause_board");
    ASSERT_NE(board, nullptr) << "the pause board is shown";
    check_screen("Bando_Play_pause");

    // The board keeps the rules' size and place: the screen's width, twice its height, 0.2 H above.
    const Engine::ScreenRect panel = engine().screen_rect(*board);
    EXPECT_NEAR(panel.size.x, W, 1.0f);
    EXPECT_NEAR(panel.size.y, 2.0f * H, 1.0f);
    EXPECT_NEAR(panel.centre.x, W / 2.0f, 1.0f);
    // With this centre and a height of 2 H the panel runs from -0.7 H to 1.3 H, so it covers the
    // screen from top to bottom.
    EXPECT_NEAR(panel.centre.y, 0.3f * H, 1.0f);
    const struct {
        const char* name;
        float x, y;  // from the board's centre, y up
    } buttons[] = {{"go_conti_play", 0.3f, -0.22f},
                   {"go_replay", 0.0f, -0.22f},
                   {"go_select_level", -0.3f, -0.22f},
                   {"go_home", 0.0f, -0.35f}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        GameObject* o = engine().find(b.name);
        ASSERT_NE(o, nullptr);
        const Engine::ScreenRect r = engine().screen_rect(*o);
        EXPECT_NEAR(r.centre.x, panel.centre.x + b.x * H, 1.0f);
        // Offsets count upwards while screen coordinates grow downwards, hence the minus: -0.22
        // puts a button at 0.3 H + 0.22 H = 0.52 H. Both offsets scale with the height, so the
        // layout does not stretch with a wider screen.
        EXPECT_NEAR(r.centre.y, panel.centre.y - b.y * H, 1.0f);
        EXPECT_NEAR(r.size.x, 0.2f * H, 1.0f);
        EXPECT_NEAR(r.size.y, 0.1f * H, 1.0f);
    }

    // Every frame picture of the board lies inside the screen.
    int frames = 0;
    // Walks the board and all its descendants with a list used as a stack, hidden ones included.
    // The visiting order does not matter to the checks.
    std::vector<GameObject*> todo{board};
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        for (GameObject* child : o->children())
            todo.push_back(child);
        if (!o->sprite() || o->sprite()->sheet != kit::ui_art::kSheet ||
            o->sprite()->index != kit::ui_art::board)
            continue;
        ++frames;
        const Engine::ScreenRect r = engine().screen_rect(*o);
        EXPECT_TRUE(r.centre.x - r.size.x / 2 >= 0 && r.centre.x + r.size.x / 2 <= W &&
                    r.centre.y - r.size.y / 2 >= 0 && r.centre.y + r.size.y / 2 <= H)
            << "the frame of \"" << o->name() << "\" reaches outside the screen";
    }
    // Requiring exactly one also keeps the loop from passing because it found no frame at all.
    EXPECT_EQ(frames, 1);

    // Around the frame the field shows through, dimmed.
    const std::vector<int> dimmed = colours();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Dark points are left out, since a small sum makes the ratio below too sensitive to
        // rounding.
        if (field[i] < 90)
            continue;
        // The share of brightness left at the point: 300 falling to 120 keeps 0.4 and passes,
        // while an unchanged 300 keeps 1.0 and fails.
        const float kept = static_cast<float>(dimmed[i]) / static_cast<float>(field[i]);
        EXPECT_TRUE(kept > 0.2f && kept < 0.6f)
            << "at " << points[i].x << ", " << points[i].y << ": " << field[i] << " became " << dimmed[i];
    }
}

TEST_P(ScreenShapes, AnAdvertCardFillsItsCountdownBarAsItRuns) {
    SimulatedAdNetwork& ads = runtime->services().ads();
    std::shared_ptr<Advert> advert;
    // The callback stores the advert in the local variable by reference, so it has to run before
    // this test returns. The tick that follows delivers it.
    ads.load_rewarded("unit", AdRequest{},
                      [&](std::shared_ptr<Advert> a, std::optional<AdError>) { advert = std::move(a); });
    runtime->tick(kDt);
    ASSERT_TRUE(advert);
    advert->show();
    runtime->tick(kDt);
    ASSERT_NE(ads.showing(), nullptr);
    // Stopping at 60 percent puts the bar's end well between the two places sampled below, 0.3 and
    // 0.9, so small timing differences do not matter.
    run(ads.seconds_total() * 0.6f);
    check_screen("advert");

    // The bar's first half is drawn full and its last part still empty.
    headless::OffscreenRenderer offscreen(1, 1);
    offscreen.render(engine());
    const SDL_FRect bar = render::advert_bar_rect(engine().screen());
    // Reads the pixel at the given fraction of the bar's width, halfway down it, after mapping the
    // point from the screen to the window.
    auto at = [&](float fraction) {
        const Vec2 p = engine().viewport().to_surface({bar.x + bar.w * fraction, bar.y + bar.h / 2.0f});
        return offscreen.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    const SDL_Color run_part = at(0.3f), ahead = at(0.9f);
    // Adds the differences of the three channels, so the test asks for a clear contrast without
    // fixing either colour.
    EXPECT_GT(
        std::abs(run_part.r - ahead.r) + std::abs(run_part.g - ahead.g) + std::abs(run_part.b - ahead.b),
        120);
}

/// True when `o` is a board panel or lies on one.
bool on_board(const GameObject* o) {
    // The walk begins with the object itself and climbs to the root, so a panel counts as being on
    // a board. Objects without a ui part are passed over before their layer is read.
    for (; o != nullptr; o = o->parent()) {
        if (o->ui() && o->ui()->layer >= kit::kBoardLayer)
            return true;
    }
    return false;
}

TEST_P(ScreenShapes, EveryBoardShowsWholeAboveTheScreenWithItsTextInside) {
    struct Case {
        const char* scene;
        std::vector<const char*> boards;
    };
    const Case cases[] = {
        {"bomber_Bando_Play", {"setting", "gameOver", "gameWin", "rewardHelp_board"}},
        {"Bando_Play", {"pause_board", "go_reward", "go_game_over", "go_game_win"}},
        {"GamePlay", {"setting", "rewardHelp_board", "gameOver"}},
        {"BanDo_Play", {"setting", "gameOver"}},
    };
    for (const Case& c : cases) {
        engine().load_scene(c.scene);
        run(2.5f);  // the tank's field arrives and its controls are built
        // Confirms the scene change took place, so a board of the same name in the previous scene
        // cannot be checked by mistake.
        ASSERT_EQ(engine().screen_name(), c.scene);
        for (const char* name : c.boards) {
            SCOPED_TRACE(std::string(c.scene) + " " + name);
            // These boards may be hidden at this point, so find_any is used and the board is
            // switched on directly instead of being reached through play.
            GameObject* board = engine().find_any(name);
            ASSERT_NE(board, nullptr);
            board->set_active(true);
            check_screen(std::string(c.scene) + "_" + name);

            // Nothing of the screen draws over the board: whatever follows it in the drawing order and
            // overlaps it lies on a board.
            const std::vector<GameObject*> order = engine().canvas_order();
            const Engine::ScreenRect panel = engine().screen_rect(*board);
            // Later objects in the order are drawn on top, so only those after the board can cover
            // it; the flag turns true on reaching it.
            bool after = false;
            for (GameObject* o : order) {
                if (o == board) {
                    after = true;
                    continue;
                }
                if (!after || !o->active_in_hierarchy() || on_board(o))
                    continue;
                // An object that shows nothing, such as an invisible touch area or an empty label,
                // may overlap the board.
                const bool drawn = (o->sprite() && o->sprite()->enabled && o->sprite()->color.a > 0.0f) ||
                                   (o->text() && !o->text()->text.empty());
                const Engine::ScreenRect r = engine().screen_rect(*o);
                // Two boxes overlap when their centres are closer than half their summed sizes on
                // both axes. Widths of 100 and 60 overlap below a distance of 80; boxes that only
                // touch do not count.
                const bool overlaps = std::abs(r.centre.x - panel.centre.x) < (r.size.x + panel.size.x) / 2 &&
                                      std::abs(r.centre.y - panel.centre.y) < (r.size.y + panel.size.y) / 2;
                EXPECT_FALSE(drawn && overlaps) << "\"" << o->name() << "\" draws over the board";
            }
            // Hides the board again so that the next one in this scene is checked and drawn alone.
            board->set_active(false);
        }
    }
}

TEST_P(ScreenShapes, TheEggPauseBoardSpreadsItsButtonsOverIt) {
    for (const char* scene : {"GamePlay", "BanDo_Play"}) {
        SCOPED_TRACE(scene);
        engine().load_scene(scene);
        run(0.5f);
        tap("btnSetting");
        run(0.2f);
        GameObject* board = engine().find("setting");
        ASSERT_NE(board, nullptr) << "the settings board is open";
        check_screen(std::string("egg_pause_") + scene);
        const Engine::ScreenRect panel = engine().screen_rect(*board);
        // Starting values beyond any screen position, so the first button found replaces both.
        float first_top = 1e9f, last_bottom = -1e9f;
        for (GameObject* o : engine().canvas_order()) {
            // The "?" sits on the frame's corner, apart from the rows.
            if (o->parent() != board || !o->button() || !o->active_in_hierarchy() || o->name() == "btn_help")
                continue;
            const Engine::ScreenRect r = engine().screen_rect(*o);
            first_top = std::min(first_top, r.centre.y - r.size.y / 2);
            last_bottom = std::max(last_bottom, r.centre.y + r.size.y / 2);
        }
        // Screen coordinates grow downwards, so the panel's top is its centre minus half its
        // height. A panel top at 20 and a first button top at 60 leave 40 above, and the room
        // below must then be 36 to 44.
        const float above = first_top - (panel.centre.y - panel.size.y / 2);
        const float below = (panel.centre.y + panel.size.y / 2) - last_bottom;
        EXPECT_NEAR(above, below, 4.0f) << "as much room above the buttons as below them";
    }
}

// Runs every ScreenShapes test once for each shape that window_shapes supplies, so a new shape
// there is covered by all of them.
INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapes, kb::test::window_shapes(), kb::test::shape_test_name);

}  // namespace
}  // namespace kb::app

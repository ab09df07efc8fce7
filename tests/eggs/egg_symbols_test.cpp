// The colour-blind symbols: a stored setting, its toggle on the settings board of both egg games, and the
// eggs as drawn with it on (the picture goes under the test output folder, to be looked at).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "egg_test_support.h"
#include "eggs/egg_symbols.h"
#include "eggs/egg_templates.h"
#include "platform/headless/offscreen_renderer.h"
#include "session/stored_keys.h"

namespace kb::eggs::test {
namespace {

// The engine can draw another sheet in place of the one a sprite names. True only when both egg
// looks, eggs and balls, are drawn from their symbol sheets.
bool symbols_drawn(const Engine& engine) {
    return engine.drawn_sheet("eggs_resource") == kEggSymbolsSheet &&
           engine.drawn_sheet("balls_resource") == kBallSymbolsSheet;
}

// The parameter is the name of the screen to open.
class EggSymbolsToggle : public ::testing::TestWithParam<const char*> {};

// Goes through the whole cycle, off to on to off, and checks the stored value, the label and the
// drawn sheets after each tap, since all three must change together.
TEST_P(EggSymbolsToggle, TheSettingsBoardTurnsThemOnAndOffAndStoresIt) {
    EggWorld w;
    w.open(GetParam());
    EXPECT_FALSE(symbols_drawn(w.engine));
    // tap needs a shown control, so the settings board has to be opened before its symbols button
    // can be pressed.
    w.tap("btnSetting");
    ASSERT_TRUE(w.object_shown("btnsetting_Symbols"));
    EXPECT_EQ(w.text("btnsetting_Symbols"), "Symbols: Off");

    w.tap("btnsetting_Symbols");
    EXPECT_EQ(w.world.prefs().get_int(session::keys::kEggSymbols), 1);
    EXPECT_EQ(w.text("btnsetting_Symbols"), "Symbols: On");
    EXPECT_TRUE(symbols_drawn(w.engine));
    // The sprites keep their sheet: the look is not game state.
    EXPECT_EQ(w.shooter().game_object().sprite()->sheet, "eggs_resource");

    w.tap("btnsetting_Symbols");
    EXPECT_EQ(w.world.prefs().get_int(session::keys::kEggSymbols), 0);
    EXPECT_EQ(w.text("btnsetting_Symbols"), "Symbols: Off");
    EXPECT_FALSE(symbols_drawn(w.engine));
}

TEST_P(EggSymbolsToggle, AStoredSettingIsShownWhenTheGameOpens) {
    EggWorld w;
    // Stored before the screen opens, because opening it is what must apply the setting. The label
    // is then read without opening the board, as text also finds objects that are not shown.
    w.world.prefs().set_int(session::keys::kEggSymbols, 1);
    w.open(GetParam());
    EXPECT_TRUE(symbols_drawn(w.engine));
    EXPECT_EQ(w.text("btnsetting_Symbols"), "Symbols: On");
}

// Two tests on two screens give four runs.
INSTANTIATE_TEST_SUITE_P(BothGames, EggSymbolsToggle, ::testing::Values("GamePlay", "BanDo_Play"));

TEST(EggSymbols, TheMapMenuShowsTheEightColoursWithTheirSymbols) {
    EggWorld w;
    w.world.prefs().set_int(session::keys::kEggSymbols, 1);
    w.engine.set_drawn_sheet("eggs_resource", "");
    w.open("Bando_Menu");
    EXPECT_TRUE(symbols_drawn(w.engine));
    // The sprite index equals the colour and the sheet name stays the plain one; only the sheet
    // drawn in its place differs.
    for (int colour = 0; colour < 8; ++colour) {
        GameObject* egg = w.engine.find("EggMenuEgg" + std::to_string(colour));
        ASSERT_NE(egg, nullptr) << colour;
        ASSERT_NE(egg->sprite(), nullptr);
        EXPECT_EQ(egg->sprite()->sheet, "eggs_resource");
        EXPECT_EQ(egg->sprite()->index, colour);
    }
}

/// One egg as drawn: which pixels around its centre are the symbol's white and its dark edge.
struct DrawnEgg {
    // One entry per pixel of the square around the centre, row by row, including the corners
    // outside the circle.
    std::vector<bool> white;
    int dark = 0;
    // Pixels inside the circle only; the tests' limits are fractions of it, so they scale with the
    // egg's size on screen.
    int area = 0;
};

// The pixel radius comes from mapping the centre and a point to its right and taking the
// difference. The factor 0.7 keeps the circle well inside the egg, so its rim and the background
// are not read.
DrawnEgg read_egg(const Engine& engine, const headless::OffscreenRenderer& offscreen, Vec2 world) {
    const Viewport view = engine.viewport();
    const Vec2 c = view.to_surface(engine.world_to_screen(world));
    const float r =
        (view.to_surface(engine.world_to_screen(world + Vec2{kEggDrawSize * 0.46f, 0.0f})) - c).x * 0.7f;
    DrawnEgg out;
    const int reach = static_cast<int>(r);
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            if (std::hypot(static_cast<float>(dx), static_cast<float>(dy)) > r) {
                // Skipped pixels still take an entry, so the same index means the same offset in
                // two eggs of equal radius. A reach of 10 gives 21 by 21, or 441 entries.
                out.white.push_back(false);
                continue;
            }
            // The centre is cut to whole pixels, so the same symbol at two places can differ
            // slightly along its edges.
            const SDL_Color p = offscreen.pixel(static_cast<int>(c.x) + dx, static_cast<int>(c.y) + dy);
            ++out.area;
            out.white.push_back(p.r > 225 && p.g > 225 && p.b > 225);
            out.dark += p.r < 60 && p.g < 60 && p.b < 60;
        }
    }
    return out;
}

// Compares only the white masks, entry by entry; dark pixels play no part. It stops at the shorter
// mask, so slightly different radii do not read past the end.
int differing(const DrawnEgg& a, const DrawnEgg& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.white.size() && i < b.white.size(); ++i)
        n += a.white[i] != b.white[i];
    return n;
}

TEST(EggSymbols, EachColourCarriesABoldSymbolOfItsOwnAt960x540) {
    const std::string dir = KABLOOM_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    for (const char* look : {"eggs", "balls"}) {
        EggWorld w;
        w.engine.set_surface_size(960, 540);
        w.world.prefs().set_int(session::keys::kEggSymbols, 1);
        w.open("GamePlay");
        // Switches the game to its other look before anything is painted, so ballsSprites names
        // the right sheet below.
        if (std::string(look) == "balls")
            GamePlayController::instances.get()->Change_eggs();
        // One egg of each colour across row 10, and the launcher and the next egg in colours 4 and 7.
        std::vector<std::pair<Cell, int>> eggs;
        // Columns 0 to 14 in steps of two: the eight colours fill the row. No shot is fired, so it
        // does not matter that nothing holds these eggs up.
        for (int colour = 0; colour < 8; ++colour)
            eggs.push_back({{10, 2 * colour}, colour});
        w.layout(eggs);
        // layout paints from "eggs_resource" whatever the look, so the tiles are painted again
        // from the current sheet.
        for (const auto& [cell, colour] : eggs)
            grid::paint(w.tile(cell), colour, w.shooter().ballsSprites);
        w.load_colour(4);
        if (GameObject* next = w.shooter().pre_shooting_ball.get())
            grid::paint(*next, 7, w.shooter().ballsSprites);
        w.step(1);

        headless::OffscreenRenderer offscreen(1, 1);
        offscreen.render(w.engine);
        ASSERT_TRUE(offscreen.save_png(dir + "/egg_symbols_" + look + "_960x540.png"));
        std::vector<DrawnEgg> drawn;
        // All eggs are read before the second render below, which replaces the picture in the same
        // renderer.
        for (int colour = 0; colour < 8; ++colour)
            drawn.push_back(read_egg(w.engine, offscreen, w.tile({10, 2 * colour}).position().xy()));
        const DrawnEgg launcher = read_egg(w.engine, offscreen, w.shooter().game_object().position().xy());
        const DrawnEgg next =
            read_egg(w.engine, offscreen, w.shooter().pre_shooting_ball.get()->position().xy());

        // The same screen with the symbols off, for comparison.
        w.engine.set_drawn_sheet("eggs_resource", "");
        w.engine.set_drawn_sheet("balls_resource", "");
        offscreen.render(w.engine);
        for (int colour = 0; colour < 8; ++colour) {
            const DrawnEgg plain = read_egg(w.engine, offscreen, w.tile({10, 2 * colour}).position().xy());
            SCOPED_TRACE(std::string(look) + " colour " + std::to_string(colour));
            // Also keeps the integer limits below meaningful. With an area of 300, the dark edge
            // needs more than 25 pixels, the plain egg fewer than 6, and the white masks must
            // differ by more than 30 from the plain egg and by more than 21 from another colour.
            ASSERT_GT(drawn[colour].area, 60) << "an egg spans enough pixels to read";
            EXPECT_GT(drawn[colour].dark, drawn[colour].area / 12) << "the symbol's dark edge shows";
            EXPECT_LT(plain.dark, plain.area / 50) << "without symbols no dark edge";
            EXPECT_GT(differing(drawn[colour], plain), drawn[colour].area / 10);
            // Comparing only with lower colours covers each pair once, 28 pairs for eight colours.
            for (int other = 0; other < colour; ++other) {
                EXPECT_GT(differing(drawn[colour], drawn[other]), drawn[colour].area / 14)
                    << "its symbol differs from colour " << other << "'s";
            }
        }
        // Not an exact match: the launcher sits at another place on screen, so rounding to pixels
        // may shift its edges.
        EXPECT_LT(differing(launcher, drawn[4]), launcher.area / 10)
            << "the launcher shows colour 4's symbol";
        EXPECT_LT(differing(next, drawn[7]), next.area / 10) << "the next egg shows colour 7's symbol";
        EXPECT_GT(launcher.dark, launcher.area / 12);
    }
}

}  // namespace
}  // namespace kb::eggs::test

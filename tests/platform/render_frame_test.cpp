// Offscreen frames: depth order, transparency, canvas over world, camera rotation, text, adverts, PNGs.
#include <cstdio>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "kit/ui_art.h"
#include "platform/core/engine.h"
#include "platform/headless/offscreen_renderer.h"
#include "platform/render/advert_card.h"
#include "platform/services/services.h"
#include "platform/services/simulated_ad_network.h"
#include "session/session_art.h"
#include "support/temp_dir.h"
#include "tank/tank_art.h"

namespace kb::render {
namespace {

using headless::install_screenshot_writer;
using headless::OffscreenRenderer;

/// A 320x180 screen, camera half-height 5: 18 pixels per world unit, world (0, 0) at pixel (160, 90).
class RenderFrame : public ::testing::Test {
  protected:
    // The picture has the size of the engine's screen, so screen positions and pixels agree and
    // the tests can read pixels at computed places.
    RenderFrame() : offscreen(320, 180) {
        session::art::register_art();
        tank::art::register_art();
        engine.screen() = {320, 180, 160.0f};
        // Opaque black, so a pixel where nothing was drawn reads 0, 0, 0.
        engine.camera().background = {0.0f, 0.0f, 0.0f, 1.0f};
    }

    /// A square of one colour (the solid white picture, tinted) at (x, y, z), `size` world units wide.
    GameObject& square(Color colour, Vec3 at, float size = 2.0f) {
        GameObject& o = engine.create_object("square");
        SpriteRenderer& sr = o.add_sprite("ui", kit::ui_art::white);
        sr.color = colour;
        // A size set here replaces the picture's natural one: 2 units are 36 pixels.
        sr.size = {size, size};
        o.local_position = at;
        return o;
    }

    // Draws a new frame before reading. `offscreen.pixel` alone reads the last frame drawn, so
    // after a change to the scene the first read has to go through here.
    SDL_Color draw_and_read(int x, int y) {
        offscreen.render(engine);
        return offscreen.pixel(x, y);
    }

    Engine engine;
    OffscreenRenderer offscreen;
};

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// The few steps of tolerance leave room for rounding when colours are blended and scaled.
void expect_colour(SDL_Color c, int r, int g, int b, int tolerance = 3) {
    EXPECT_NEAR(c.r, r, tolerance);
    EXPECT_NEAR(c.g, g, tolerance);
    EXPECT_NEAR(c.b, b, tolerance);
}

TEST_F(RenderFrame, SmallerDepthIsDrawnInFrontWhateverTheCreationOrder) {
    struct Case {
        float red_z, blue_z;
        bool red_first;
        bool red_in_front;
    };
    const Case cases[] = {
        {0.0f, -1.0f, true, false},  // grass at -1 covers a tank at 0
        {0.0f, -1.0f, false, false}, {-1.0f, 0.0f, true, true},
        {-1.0f, 0.0f, false, true},  {5.0f, 4.5f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.red_z << " " << c.blue_z << " " << c.red_first);
        // Whichever square is made first, `a` and `b` are just the two to remove afterwards; only
        // creation order differs between paired cases.
        GameObject* a = c.red_first ? &square(kRed, {0, 0, c.red_z}) : &square(kBlue, {0, 0, c.blue_z});
        GameObject* b = c.red_first ? &square(kBlue, {0, 0, c.blue_z}) : &square(kRed, {0, 0, c.red_z});
        SDL_Color centre = draw_and_read(160, 90);
        if (c.red_in_front)
            expect_colour(centre, 255, 0, 0);
        else
            expect_colour(centre, 0, 0, 255);
        engine.destroy(*a);
        engine.destroy(*b);
        // A frame of zero seconds after the destroys, so that the old squares do not show in the
        // next case and no game time passes.
        engine.frame(0.0f);
    }
}

TEST_F(RenderFrame, EqualDepthFollowsTheSortingOrder) {
    GameObject& red = square(kRed, {0, 0, 0});
    square(kBlue, {0, 0, 0});
    // Red was made first and has the same depth as blue, so only this higher order can put it on
    // top.
    red.sprite()->order = 1;
    expect_colour(draw_and_read(160, 90), 255, 0, 0);
}

TEST_F(RenderFrame, ColourAlphaBlendsAndZeroAlphaHides) {
    square(kBlue, {0, 0, 0});
    GameObject& top = square({1, 0, 0, 0.5f}, {0, 0, -1});
    // Half red over blue: 255 * 0.5 is about 128 red, and the same share of blue is left.
    expect_colour(draw_and_read(160, 90), 128, 0, 127, 4);
    top.sprite()->color.a = 0.0f;
    expect_colour(draw_and_read(160, 90), 0, 0, 255);
    // The alpha goes back to 1 below, so now only the inactive state hides the square.
    top.set_active(false);
    top.sprite()->color.a = 1.0f;
    expect_colour(draw_and_read(160, 90), 0, 0, 255);
}

TEST_F(RenderFrame, PicturesKeepTheirTransparentParts) {
    // The tank's barrel is narrow: beside it, near the top edge of the picture, the red below shows.
    square(kRed, {0, 0, 1}, 4.0f);
    // The tank lies at depth 0, in front of the red square at 1. That square is 72 pixels wide, so
    // both points read below have red behind them.
    GameObject& tank = engine.create_object("tank");
    tank.add_sprite("tank_sprite_1", tank::art::player_0_stars);
    const SDL_Color beside_barrel = draw_and_read(160 + 9, 90 - 17);
    expect_colour(beside_barrel, 255, 0, 0, 10);
    const SDL_Color body = offscreen.pixel(160, 90 + 4);
    EXPECT_FALSE(body.r > 240 && body.g < 20 && body.b < 20);
}

TEST_F(RenderFrame, PositionScaleAndCameraPlaceTheSprite) {
    // Pixels are 160 + 2 * 18 = 196 and 90 - 1 * 18 = 72, as y grows upwards in the world and
    // downwards in the picture.
    GameObject& o = square(kRed, {2, 1, 0}, 1.0f);
    // World (2, 1) is pixel (196, 72); the square is 18 pixels wide.
    expect_colour(draw_and_read(196, 72), 255, 0, 0);
    expect_colour(offscreen.pixel(196 + 12, 72), 0, 0, 0);
    // Twelve pixels from the middle is outside the half width of 9, but inside the 18 that the
    // doubled scale gives.
    o.local_scale = {2, 2, 1};
    expect_colour(draw_and_read(196 + 12, 72), 255, 0, 0);
    engine.camera().position = {2, 1, -10};
    expect_colour(draw_and_read(160, 90), 255, 0, 0);
}

TEST_F(RenderFrame, CameraRotationTurnsTheWholeWorld) {
    GameObject& bar = square(kRed, {0, 0, 0});
    // 108 by 9 pixels: it reaches 54 to each side but only 4.5 up and down, so the two points 40
    // pixels out swap colours when the camera turns by 90 degrees.
    bar.sprite()->size = {6.0f, 0.5f};
    EXPECT_EQ(draw_and_read(160 + 40, 90).r, 255);
    EXPECT_EQ(offscreen.pixel(160, 90 - 40).r, 0);
    engine.camera().rotation = 90.0f;
    EXPECT_EQ(draw_and_read(160 + 40, 90).r, 0);
    EXPECT_GT(offscreen.pixel(160, 90 - 40).r, 200);
}

TEST_F(RenderFrame, MirrorsAndTurnsAgreeWhicheverWayTheyAreAsked) {
    // An arrow is not symmetric left to right; compare whole frames drawn in different ways.
    GameObject& arrow = engine.create_object("arrow");
    SpriteRenderer& sr = arrow.add_sprite("ui", kit::ui_art::arrow_right);
    sr.size = {8, 8};
    auto frame = [&] {
        offscreen.render(engine);
        std::vector<Uint32> px;
        // The arrow is 8 units or 144 pixels wide around (160, 90), so this grid, taking every
        // second pixel, lies just inside it.
        for (int y = 20; y < 160; y += 2)
            for (int x = 90; x < 230; x += 2) {
                SDL_Color c = offscreen.pixel(x, y);
                px.push_back(static_cast<Uint32>(c.r) << 16 | static_cast<Uint32>(c.g) << 8 | c.b);
            }
        return px;
    };
    const auto plain = frame();
    sr.flip_x = true;
    const auto flipped = frame();
    EXPECT_NE(flipped, plain);
    // Each change is undone before the next, so that a frame differs from `plain` by one cause at
    // a time. The frames are compared exactly, with no tolerance.
    sr.flip_x = false;
    arrow.local_scale = {-1, 1, 1};
    EXPECT_EQ(frame(), flipped);
    sr.flip_x = true;
    EXPECT_EQ(frame(), plain) << "mirrored twice";
    sr.flip_x = false;
    arrow.local_scale = {1, 1, 1};
    arrow.local_rotation = 90.0f;
    const auto turned = frame();
    EXPECT_NE(turned, plain);
    arrow.local_rotation = 0.0f;
    // Turning the camera by -90 degrees must look like turning the object by +90.
    engine.camera().rotation = -90.0f;
    EXPECT_EQ(frame(), turned) << "turning the object or the camera the other way";
}

TEST_F(RenderFrame, ResampledPicturesNoLongerDrawnAreFreed) {
    GameObject& a = square(kRed, {-2, 0, 0});
    square(kBlue, {2, 0, 0}, 3.0f);
    const SheetTextures& sheets = offscreen.frame_renderer()->sheets();
    offscreen.render(engine);
    // Counts the pixels of all resampled copies held: 36 * 36 + 54 * 54 = 4212 for the two
    // squares.
    const std::size_t both = sheets.scaled_pixels();
    EXPECT_EQ(both, 36u * 36u + 54u * 54u);  // 18 pixels per world unit
    a.set_active(false);
    for (int frame = 0; frame < 30; ++frame)
        offscreen.render(engine);
    EXPECT_EQ(sheets.scaled_pixels(), both) << "freed too soon: an animation may come back to it";
    // Together with the 30 frames before, the small square has now been undrawn for 61 frames. The
    // test fixes only that its copy is kept at 30 and gone by 61.
    for (int frame = 0; frame < 31; ++frame)
        offscreen.render(engine);
    EXPECT_EQ(sheets.scaled_pixels(), 54u * 54u);
    a.set_active(true);
    // The square at -2 units is drawn again after its copy was freed, so the copy must be made
    // anew.
    expect_colour(draw_and_read(160 - 36, 90), 255, 0, 0);
}

TEST_F(RenderFrame, AnimatorChoosesThePictureByTime) {
    GameObject& o = engine.create_object("bomb");
    o.add_sprite("tank_sprite_1", tank::art::stone);
    o.sprite()->size = {4, 4};
    Animator& a = o.add_animator("tank_explosion");
    // The time is set by hand and no engine frame runs, so nothing but this value chooses the
    // picture.
    a.time = 0.0f;
    offscreen.render(engine);
    const SDL_Color first = offscreen.pixel(160 + 25, 90);
    a.time = 0.35f;  // frame 23: a larger blast reaches further
    offscreen.render(engine);
    const SDL_Color later = offscreen.pixel(160 + 25, 90);
    EXPECT_NE(first.r + first.g + first.b, later.r + later.g + later.b);
    // An unknown animation does not stop the drawing; the renderer notes it under its kind and
    // name.
    a.play("no_such_animation");
    offscreen.render(engine);
    EXPECT_EQ(offscreen.frame_renderer()->missing().count("animation:no_such_animation"), 1u);
}

TEST_F(RenderFrame, CanvasDrawsOverTheWorldInHierarchyOrder) {
    // Depth -5 would put this in front of any world object at 0, yet the canvas must still cover
    // it.
    square(kRed, {0, 0, -5}, 8.0f);
    GameObject& panel = engine.create_object("panel");
    panel.add_ui({0, 0}, {100, 60});
    panel.add_sprite().color = {0, 1, 0, 1};  // no sheet: a plain panel
    expect_colour(draw_and_read(160, 90), 0, 255, 0);
    // The panel reaches 50 pixels from the middle and the red square 72, so 60 pixels out shows
    // the world.
    expect_colour(offscreen.pixel(160 + 60, 90), 255, 0, 0);

    GameObject& child = engine.create_object("child", &panel);
    child.add_ui({0, 0}, {20, 20});
    child.add_sprite().color = kBlue;
    expect_colour(draw_and_read(160, 90), 0, 0, 255);
    expect_colour(offscreen.pixel(160 + 30, 90), 0, 255, 0);
    // Hiding the panel must hide its blue child too, or the middle would not turn red.
    panel.set_active(false);
    expect_colour(draw_and_read(160, 90), 255, 0, 0);
}

TEST_F(RenderFrame, LabelsDrawTheirTextInTheirColour) {
    GameObject& label = engine.create_object("label");
    label.add_ui({0, 0}, {300, 100});
    TextLabel& t = label.add_text("WWW", 40);
    t.color = {1, 1, 0, 1};
    offscreen.render(engine);
    // Asked after the first render; without a font there are no letters to count, so the test is
    // skipped, not failed.
    if (!offscreen.frame_renderer()->texts().has_font())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto yellow_pixels = [&](int x0, int x1) {
        int n = 0;
        for (int y = 60; y < 120; ++y)
            for (int x = x0; x < x1; ++x) {
                SDL_Color c = offscreen.pixel(x, y);
                // Adds 1 for a pixel that is clearly yellow; the dimmer edges of letters do not
                // count.
                n += c.r > 200 && c.g > 200 && c.b < 60;
            }
        return n;
    };
    EXPECT_GT(yellow_pixels(100, 220), 100);
    // The box is 300 wide around x 160, so it runs from 10 to 310 and text set to the left begins
    // near 10.
    t.halign = HAlign::left;
    offscreen.render(engine);
    EXPECT_GT(yellow_pixels(10, 100), 100);
    EXPECT_EQ(yellow_pixels(200, 320), 0);
}

TEST_F(RenderFrame, ATextTooLargeForItsBoxIsDrawnSmallerToFitAndAFittingOneIsNot) {
    if (!offscreen.frame_renderer()->texts().has_font())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    GameObject& canvas = engine.create_object("canvas");
    canvas.add_ui({}, {0.0f, 0.0f}).stretch = true;
    GameObject& label = engine.create_object("label", &canvas);
    label.add_ui({}, {120.0f, 40.0f});
    label.add_text("Watch a short video to keep playing?", 26);
    GameObject& fits = engine.create_object("fits", &canvas);
    fits.add_ui({0.0f, 60.0f}, {120.0f, 40.0f});
    fits.add_text("OK", 26);
    offscreen.render(engine);
    // The rect is asked for after the render and in screen pixels. One pixel of slack on each side
    // allows for rounding.
    const auto t = offscreen.frame_renderer()->canvas_text_rect(engine, label);
    ASSERT_TRUE(t.has_value());
    EXPECT_GE(t->x, 100.0f - 1.0f);
    EXPECT_LE(t->x + t->w, 220.0f + 1.0f) << "inside the 120 px box at x 100 to 220";
    // Only the drawing shrinks. If the label's own size changed, a later, shorter text would stay
    // small.
    EXPECT_EQ(label.text()->font_size, 26) << "the label keeps its own size";
    const auto ok = offscreen.frame_renderer()->canvas_text_rect(engine, fits);
    ASSERT_TRUE(ok.has_value());
    // A line of text is taller than its font size, so a height above 26 shows it was not reduced.
    EXPECT_GT(ok->h, 26.0f) << "a text that fits is drawn at its size";
}

TEST_F(RenderFrame, LinesAreDrawnInTheWorld) {
    GameObject& o = engine.create_object("line");
    LineRenderer& l = o.add_line();
    // From -4 to 4 units is 72 pixels to each side, and the width of 0.5 is 9 pixels, so 50 to the
    // right is on the line and 20 up is off it.
    l.points = {{-4, 0}, {4, 0}};
    l.width = 0.5f;
    l.color = kRed;
    expect_colour(draw_and_read(160 + 50, 90), 255, 0, 0);
    expect_colour(offscreen.pixel(160, 90 - 20), 0, 0, 0);
}

TEST_F(RenderFrame, AnAdvertInFrontCoversTheGame) {
    SimulatedAdNetwork ads(AdNetworkSettings{0.0f, 1.0f, 5.0f});
    Services services;
    services.ads = &ads;
    engine.set_services(&services);
    square(kRed, {0, 0, 0}, 20.0f);
    expect_colour(draw_and_read(70, 40), 255, 0, 0);

    std::shared_ptr<Advert> advert;
    ads.load_interstitial("unit", AdRequest{},
                          [&](std::shared_ptr<Advert> a, std::optional<AdError>) { advert = a; });
    // With no loading delay, a poll of zero seconds is enough to deliver the advert; a second one
    // after `show` brings it to the front.
    ads.poll(0.0f);
    ASSERT_TRUE(advert);
    advert->show();
    ads.poll(0.0f);
    ASSERT_NE(ads.showing(), nullptr);
    // The card's light panel fills the middle of the screen.
    expect_colour(draw_and_read(70, 40), 250, 246, 235);
    // `services` and `ads` are locals and end before the fixture's engine, which must not keep a
    // pointer to them.
    engine.set_services(nullptr);
}

TEST_F(RenderFrame, TheAdvertCountdownBarFillsAsTheTimeRunsOut) {
    SimulatedAdNetwork ads(AdNetworkSettings{0.0f, 1.0f, 4.0f});
    Services services;
    services.ads = &ads;
    engine.set_services(&services);
    std::shared_ptr<Advert> advert;
    ads.load_rewarded("unit", AdRequest{},
                      [&](std::shared_ptr<Advert> a, std::optional<AdError>) { advert = a; });
    ads.poll(0.0f);
    ASSERT_TRUE(advert);
    advert->show();
    ads.poll(0.0f);
    ASSERT_NE(ads.showing(), nullptr);
    const SDL_FRect bar = advert_bar_rect(engine.screen());
    // Draws a new frame and reads the colour at this share of the bar's width, halfway down.
    auto bar_at = [&](float fraction) {
        return draw_and_read(static_cast<int>(bar.x + bar.w * fraction), static_cast<int>(bar.y + bar.h / 2));
    };
    // No time has passed yet, so even the middle of the bar shows the bare track.
    const SDL_Color track = bar_at(0.5f);
    // 3 of 4 seconds fill the bar to 0.75: the point at 0.6 must have changed colour and the one
    // at 0.9 must still match the track.
    ads.poll(3.0f);  // three quarters of the way
    EXPECT_NEAR(advert_elapsed(ads), 0.75f, 1e-4);
    const SDL_Color full = bar_at(0.6f);
    EXPECT_GT(std::abs(full.r - track.r) + std::abs(full.g - track.g) + std::abs(full.b - track.b), 120)
        << "the run part of the bar stands out from its track";
    const SDL_Color ahead = bar_at(0.9f);
    expect_colour(ahead, track.r, track.g, track.b);
    engine.set_services(nullptr);
}

TEST(Screenshot, A960By540ScreenGivesA960By540Png) {
    test::TempDir dir;
    Engine engine;
    engine.screen() = {960, 540, 160.0f};
    engine.camera().background = {0.2f, 0.4f, 0.6f, 1.0f};
    install_screenshot_writer(engine);
    const std::string path = dir.file("shot.png");
    ASSERT_TRUE(engine.capture_screenshot(path));
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 960);
    EXPECT_EQ(png->h, 540);
    EXPECT_EQ(png->format->BitsPerPixel, 24);
    // The file has 24 bits a pixel; after conversion each pixel is one 32-bit value that can be
    // read through the pointer below.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_NE(argb, nullptr);
    SDL_Color c;
    SDL_GetRGB(*static_cast<Uint32*>(argb->pixels), argb->format, &c.r, &c.g, &c.b);
    // The background comes back as bytes: 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153.
    EXPECT_NEAR(c.r, 51, 2);
    EXPECT_NEAR(c.g, 102, 2);
    EXPECT_NEAR(c.b, 153, 2);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(png);
    // A folder that does not exist is an ordinary failure, with the system's reason.
    std::string why;
    EXPECT_FALSE(engine.capture_screenshot(dir.file("missing/shot.png"), &why));
    EXPECT_EQ(why, "the file could not be written: No such file or directory");
}

}  // namespace
}  // namespace kb::render

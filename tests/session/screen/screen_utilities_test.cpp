// The screen fitting behaviours and the three small tools, driven through the headless engine.
#include <string>

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "bomber/bomber_art.h"
#include "platform/core/engine.h"
#include "platform/headless/offscreen_renderer.h"
#include "platform/render/asset_registry.h"
#include "session/screen/a_up_to_1000_levels.h"
#include "session/screen/bg_scaler.h"
#include "session/screen/bomber_orthographic_resize.h"
#include "session/screen/border_group_scaler.h"
#include "session/screen/capture_screenshot.h"
#include "session/screen/fit_size_screen.h"
#include "session/screen/orthographic_resize.h"
#include "session/screen/screen_module.h"
#include "session/screen/test.h"
#include "support/test_world.h"

namespace kb::screen {
namespace {

/// The backdrops and figure animations these utilities look up are the games' own art.
class GameArt : public ::testing::Environment {
  public:
    // googletest runs SetUp once, before the first test, so the sheets are registered by the time
    // a test adds a sprite or an animator.
    void SetUp() override { bomber::art::register_art(); }
};
// googletest takes ownership of the environment and deletes it itself. Being the initialiser of a
// namespace-scope constant, the call runs during static initialisation, before the tests are
// started.
const auto* const kGameArt = ::testing::AddGlobalTestEnvironment(new GameArt);

// One sixtieth of a second per frame. The growing label test depends on it: 12 such frames add up
// to its 0.2 s wait.
constexpr float kDt = 1.0f / 60.0f;

// Works for either fitting component because both have a camera member of the same name. Screen
// size and camera are set before the single frame, since that frame is when the fit is made and
// logged.
template <class Fit>
void expect_camera_fit(int w, int h, float half_height) {
    Engine engine;
    engine.screen() = {w, h, 160.0f};
    GameObject& o = engine.create_object("camera_fit");
    o.add<Fit>().m_OrthographicCamera = &engine.camera();
    engine.frame(kDt);
    EXPECT_FLOAT_EQ(engine.camera().half_height, half_height) << w << "x" << h;
    // The log line gives the height first, so an 800x600 screen reads "hei, wid = 600, 800".
    EXPECT_TRUE(engine.log().contains("hei, wid = " + std::to_string(h) + ", " + std::to_string(w)));
}

// The aspect here is height over width: 800x600 gives 10 * 600 / 800 = 7.5, while 1280x720 gives
// 5.625 and is raised to 6. The portrait case, 600x800, is let through at 13.33.
TEST(CameraFit, HalfHeightIsTenTimesTheAspectButAtLeastSix) {
    struct Case {
        int w, h;
        float half_height;
    };
    const Case cases[] = {
        {800, 400, 6.0f}, {800, 600, 7.5f}, {1280, 720, 6.0f}, {1024, 768, 7.5f}, {600, 800, 13.333333f}};
    for (const Case& c : cases) {
        expect_camera_fit<Orthographic_resize>(c.w, c.h, c.half_height);
        expect_camera_fit<bomber_Orthographic_resize>(c.w, c.h, c.half_height);
    }
}

// No camera is assigned to the component, so the engine's camera must keep the half height of a
// default-built Camera.
TEST(CameraFit, WithoutACameraOnlyTheLogLineIsWritten) {
    Engine engine;
    engine.screen() = {800, 600, 160.0f};
    engine.create_object("fit").add<Orthographic_resize>();
    engine.frame(kDt);
    EXPECT_FLOAT_EQ(engine.camera().half_height, Camera{}.half_height);
    EXPECT_TRUE(engine.log().contains("hei, wid = 600, 800"));
}

// The module has to be registered before instantiate can find the carrier by name. The test
// assigns no camera itself, so the 7.5 shows that the carrier reaches the scene camera without
// help from its caller.
TEST(CameraFit, TheRegisteredCarrierFitsTheSceneCamera) {
    Engine engine;
    register_module(engine);
    engine.screen() = {800, 600, 160.0f};
    ASSERT_NE(engine.instantiate("Screen/bomber_Orthographic_resize"), nullptr);
    engine.frame(kDt);
    EXPECT_FLOAT_EQ(engine.camera().half_height, 7.5f);
}

// The scale is 25 * height / 800, so a height of 640 gives the ratio 0.8 and the scale 20. x and y
// get the same value, while z goes from 1 to 0. The logged ratio is printed without trailing
// zeros, and the spacing of the text must match exactly.
TEST(BorderScale, TwentyFiveTimesTheHeightOverEightHundred) {
    struct Case {
        int h;
        float scale;
        const char* log;
    };
    const Case cases[] = {{800, 25.0f, "height =  800 , ty le = 1"},
                          {640, 20.0f, "height =  640 , ty le = 0.8"},
                          {1080, 33.75f, "height =  1080 , ty le = 1.35"}};
    for (const Case& c : cases) {
        Engine engine;
        engine.screen() = {1280, c.h, 160.0f};
        GameObject& border = engine.create_object("borderGroup");
        border.local_scale = {1, 1, 1};
        border.add<borderGroup_Scaler>();
        engine.frame(kDt);
        EXPECT_FLOAT_EQ(border.local_scale.x, c.scale);
        EXPECT_FLOAT_EQ(border.local_scale.y, c.scale);
        EXPECT_FLOAT_EQ(border.local_scale.z, 0.0f);
        EXPECT_TRUE(engine.log().contains(c.log)) << c.log;
    }
}

// The height is first turned into density-independent units, height * 160 / dpi, and the panel
// then goes to y = -(units / 2 - banner). For 1080 at 480 dpi that is 360 units, a banner of 32
// and y = -(180 - 32) = -148. The banner height goes up in steps: 360 units get 32, 400 and 640
// get 50, 720 and 1080 get 90.
TEST(BannerClearance, LiftsThePanelByTheBannerHeight) {
    struct Case {
        int h;
        float dpi;
        float y;
        std::string first, second;
    };
    const Case cases[] = {
        {1080, 480.0f, -148.0f, "yy =========== -148 ad_hei = 32 hei = 360",
         "height = 360 Screeen.dpi = 480 Screen.hei =  1080"},
        {720, 160.0f, -270.0f, "yy =========== -270 ad_hei = 90 hei = 720", ""},
        {400, 160.0f, -150.0f, "yy =========== -150 ad_hei = 50 hei = 400", ""},
        {1080, 160.0f, -450.0f, "yy =========== -450 ad_hei = 90 hei = 1080", ""},
        {800, 200.0f, -270.0f, "yy =========== -270 ad_hei = 50 hei = 640", ""},
    };
    for (const Case& c : cases) {
        Engine engine;
        engine.screen() = {1920, c.h, c.dpi};
        GameObject& panel = engine.create_object("ParentPanel");
        panel.add_ui({10, 20}, {200, 100});
        GameObject& o = engine.create_object("fit");
        Fit_Size_Screen& fit = o.add<Fit_Size_Screen>();
        fit.ParentPanel = &panel;
        engine.frame(kDt);
        EXPECT_FLOAT_EQ(fit.new_pos.y, c.y);
        // The panel starts at x = 10, so this shows that the fit overwrites x as well as y.
        EXPECT_FLOAT_EQ(panel.ui()->anchored_position.x, 0.0f);
        EXPECT_FLOAT_EQ(panel.ui()->anchored_position.y, c.y);
        EXPECT_TRUE(engine.log().contains(c.first)) << c.first;
        if (!c.second.empty()) {
            EXPECT_TRUE(engine.log().contains(c.second)) << c.second;
        }
    }
}

// Both expected scales are worked out from w, the natural width of the field sheet. The field gets
// 26 / w on both axes; the screen backdrop gets k = aspect * 52 / w in y and 4 * k in x, with k *
// w about 92.4 at 1280x720. The distinct z values 3 and 5 show that depth is left alone.
TEST(BackgroundScale, FieldBackdropSpansTwentySixUnitsAndTheScreenBackdropFollows) {
    Engine engine;
    engine.screen() = {1280, 720, 160.0f};
    GameObject& game = engine.create_object("background_game");
    game.add_sprite("background_game");
    game.local_scale = {1, 1, 3};
    GameObject& all = engine.create_object("background_all");
    all.add_sprite("background_all");
    all.local_scale = {1, 1, 5};
    engine.create_object("scaler").add<BGScaler>();
    engine.frame(kDt);
    const float w = render::AssetRegistry::get().sheet("background_game")->natural_size().x;
    EXPECT_NEAR(game.local_scale.x * w, 26.0f, 1e-4);
    EXPECT_NEAR(game.local_scale.y * w, 26.0f, 1e-4);
    EXPECT_FLOAT_EQ(game.local_scale.z, 3.0f);
    const float k = 1280.0f / 720.0f * 52.0f / w;
    EXPECT_NEAR(all.local_scale.x, 4.0f * k, 1e-3);
    EXPECT_NEAR(all.local_scale.y, k, 1e-3);
    EXPECT_FLOAT_EQ(all.local_scale.z, 5.0f);
}

// A size set on the sprite takes the place of the sheet's natural width: 26 / 13 = 2.
TEST(BackgroundScale, AnExplicitPictureSizeIsItsWidth) {
    Engine engine;
    GameObject& game = engine.create_object("background_game");
    game.add_sprite("background_game").size = {13.0f, 13.0f};
    engine.create_object("scaler").add<BGScaler>();
    engine.frame(kDt);
    EXPECT_FLOAT_EQ(game.local_scale.x, 2.0f);
}

// The scaler looks its backdrops up by object name, so in a scene without them the frame must
// still finish, with a log line naming the object it did not find.
TEST(BackgroundScale, AMissingBackdropIsLoggedAndNothingElseHappens) {
    Engine engine;
    engine.create_object("scaler").add<BGScaler>();
    engine.frame(kDt);
    EXPECT_TRUE(engine.log().contains("BGScaler: no object \"background_game\""));
}

TEST(Screenshot, ReleasingThePointerSavesTheScreenAsPng) {
    kb::test::TestWorld world;
    world.engine.screen() = {960, 540, 160.0f};
    // The component needs this writer to save anything; the next test shows what happens without
    // it.
    headless::install_screenshot_writer(world.engine);
    GameObject& o = world.engine.create_object("capture");
    capture_screenshot& cap = o.add<capture_screenshot>();
    // The first frame makes the component read the screen size, so the size has to be set before
    // it.
    world.step(1);
    EXPECT_EQ(cap.wid, 960);
    EXPECT_EQ(cap.hei, 540);
    EXPECT_EQ(cap.screenCap.width, 960);
    EXPECT_EQ(cap.screenCap.bits_per_pixel, 24);

    world.engine.input().queue(PointerEvent{PointerEventKind::down, 0, {10, 10}});
    world.step(1);
    // Pressing alone takes no picture; the release in the next frame does.
    EXPECT_FALSE(cap.shot);
    world.engine.input().queue(PointerEvent{PointerEventKind::up, 0, {10, 10}});
    world.step(1);
    EXPECT_TRUE(cap.shot);
    const std::string path = world.files().data_folder() + "/SavedScreen.png";
    EXPECT_TRUE(world.engine.log().contains("filename = " + path));
    // Decoding the file proves that a readable picture of the full screen size was written. The
    // caller owns the surface, hence the free below, and the assertion stops the test before a
    // null one is read.
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 960);
    EXPECT_EQ(png->h, 540);
    SDL_FreeSurface(png);
}

// The file name is logged even when no writer is installed, so that line alone does not prove a
// picture was saved; the flag is what tells the two cases apart.
TEST(Screenshot, WithoutAWriterNoShotIsCounted) {
    kb::test::TestWorld world;
    GameObject& o = world.engine.create_object("capture");
    capture_screenshot& cap = o.add<capture_screenshot>();
    world.engine.input().queue(PointerEvent{PointerEventKind::down, 0, {10, 10}});
    world.engine.input().queue(PointerEvent{PointerEventKind::up, 0, {10, 10}});
    world.step(2);
    EXPECT_FALSE(cap.shot);
    EXPECT_TRUE(
        world.engine.log().contains("filename = " + world.files().data_folder() + "/SavedScreen.png"));
}

// The component finds the animator on its own object and looks at the name again in later frames.
// A new name switches the animation, an unchanged one leaves it running, and one that is no
// animation of the figure clears it.
TEST(AnimationSwitch, PlaysTheNamedAnimationOrNone) {
    Engine engine;
    GameObject& o = engine.create_object("figure");
    o.add_sprite("chara_item_edit");
    Animator& animator = o.add_animator("chara_item_edit_25");
    test& t = o.add<test>();
    t.name = "chara_item_edit_32";
    engine.frame(kDt);
    EXPECT_EQ(t.animator, &animator);
    EXPECT_EQ(animator.animation, "chara_item_edit_32");
    animator.time = 0.3f;
    engine.frame(kDt);
    EXPECT_GT(animator.time, 0.0f) << "the same animation again keeps playing";
    t.name = "Prefabs/brick";
    engine.frame(kDt);
    EXPECT_TRUE(animator.animation.empty());
}

TEST(GrowingLabel, WaitsAFifthOfASecondThenGrowsByFourEachFrameToOneHundredTwenty) {
    Engine engine;
    GameObject& label = engine.create_object("up_to_txt");
    label.add_ui();
    label.add_text("Up to 1000 levels", 60);
    a_up_to_1000_levels& grow = engine.create_object("grow").add<a_up_to_1000_levels>();
    grow.up_to_txt = &label;
    std::vector<int> sizes;
    // 40 frames cover a wait of up to 12 and the 15 growing frames, and leave a stretch at full
    // size to show that the growth stops.
    for (int i = 0; i < 40; ++i) {
        engine.frame(kDt);
        sizes.push_back(label.text()->font_size);
    }
    // Until the time passes 0.2 s the label keeps its size; then 15 frames take it from 64 to 120.
    int first_growth = -1;
    for (int i = 0; i < 40; ++i) {
        if (sizes[i] != 60) {
            first_growth = i;
            break;
        }
    }
    // 0.2 s is 12 frames of 1/60 s, and float rounding decides whether the sum passes it in the
    // 12th or the 13th, hence index 11 or 12. The assertion also ends the test if the label never
    // grew, before -1 is used as an index.
    ASSERT_GE(first_growth, 11);
    EXPECT_LE(first_growth, 12);
    // The last of the 15 steps is 64 + 4 * 14 = 120.
    for (int k = 0; k < 15; ++k)
        EXPECT_EQ(sizes[first_growth + k], 64 + 4 * k);
    EXPECT_EQ(sizes.back(), 120);
    EXPECT_EQ(grow.font_size, 120);
    const float time_at_end = grow.time;
    engine.frame(kDt);
    EXPECT_FLOAT_EQ(grow.time, time_at_end) << "the clock stops once the label is full size";
}

}  // namespace
}  // namespace kb::screen

// The touch controls step aside for keys: the pad and the action button hide once a key acts and show
// again at the next press on the screen, as the device's "touch controls" setting allows; the settings
// boards set it and the master volume in the device's settings file, never in the preference store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_runtime.h"
#include "kit/device_rows.h"
#include "platform/core/engine.h"
#include "platform/services/device_settings.h"
#include "platform/services/preferences.h"
#include "support/temp_dir.h"

namespace kb::app {
namespace {

// Input is queued and acts during a tick of the runtime, so an event queued here needs a tick
// before its effect can be checked.
class TouchControlsTest : public ::testing::Test, public test::GameRuntime {
  protected:
    DeviceSettings& device() { return runtime->services().device(); }

    /// True when the object's own picture is drawn.
    bool drawn(const char* name) {
        GameObject* o = engine().find_any(name);
        // A missing object fails the test and does not merely count as undrawn, so a misspelt name
        // cannot satisfy an EXPECT_FALSE. An object without a sprite is simply undrawn.
        EXPECT_NE(o, nullptr) << name;
        return o && o->sprite() && o->sprite()->enabled;
    }

    /// A press and release on the middle of the screen, away from every control.
    void press_screen() {
        const Vec2 middle{engine().screen().width / 2.0f, engine().screen().height / 2.0f};
        engine().input().queue(PointerEvent{PointerEventKind::down, 0, middle});
        // Press and release get a tick each, so the program meets them in two separate frames.
        runtime->tick(kDt);
        engine().input().queue(PointerEvent{PointerEventKind::up, 0, middle});
        runtime->tick(kDt);
    }
};

struct Screen {
    const char* scene;
    std::vector<const char*> pictures;  ///< pictures of the pad (its up arrow second) and the action button
    bool in_play = true;                ///< false: a board (the battle's wait for a map) lies over the pad
};
// The second picture of a row is fetched by index as the up arrow, so a new scene must list it in
// that place. Rows that leave out the last value get in_play as true from the member's
// initializer.
const Screen kScreens[] = {
    {"Bando_Play", {"press_Left", "press_Up", "shoot_display"}},
    {"bomber_Bando_Play", {"joystick", "joystick_up", "putBomb"}},
    {"Bando_Play_new", {"joystick", "joystick_up", "putBomb"}},
    {"play_multi", {"joystick", "joystick_up", "putBomb"}, false},
};

TEST_F(TouchControlsTest, AKeyHidesThePadAndBombButtonAndAPressShowsThemAgain) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.scene);
        // The last device used carries over from scene to scene, so a press before opening makes
        // the pad start shown, whatever the row before left behind.
        press_screen();
        open(s.scene);
        for (const char* p : s.pictures)
            EXPECT_TRUE(drawn(p)) << p;
        key("Right");
        for (const char* p : s.pictures)
            EXPECT_FALSE(drawn(p)) << p;
        // Hidden, they still take their keys: the pad's arrow is pressed by its key.
        GameObject* arrow = engine().find_any(s.pictures[1]);
        ASSERT_NE(arrow, nullptr);
        engine().input().queue(KeyEvent{"Up", true});
        runtime->tick(kDt);
        // The hold is checked only where no board covers the pad and the arrow has a button. In
        // the other scenes the key is still sent, so each row goes through the same input.
        if (s.in_play && arrow->button()) {
            EXPECT_FALSE(arrow->button()->held_by.empty()) << "the key presses the hidden control";
        }
        // Lets go of the key before the screen is pressed, so it is not still held there or in the
        // next scene.
        engine().input().queue(KeyEvent{"Up", false});
        runtime->tick(kDt);

        press_screen();
        for (const char* p : s.pictures)
            EXPECT_TRUE(drawn(p)) << p;
    }
}

// Showing the controls again must bring back what was drawn before, not switch everything on. The
// wider press area starts undrawn, so code that enabled each picture at the press would make it
// visible.
TEST_F(TouchControlsTest, ThePicturesThatWereNeverDrawnStayUndrawn) {
    open("bomber_Bando_Play");
    GameObject* wide = engine().find_any("putBomb(Clone)");
    ASSERT_NE(wide, nullptr);
    ASSERT_FALSE(wide->sprite()->enabled) << "the bomb button's wider press area is invisible";
    key("Space");
    press_screen();
    EXPECT_TRUE(drawn("putBomb"));
    EXPECT_FALSE(wide->sprite()->enabled);
}

// The two scenes have different pads, so the second cannot inherit a hidden picture from the
// first; the last device used has to be remembered outside the scene's objects.
TEST_F(TouchControlsTest, TheLastDeviceUsedHoldsIntoTheNextScreen) {
    open("bomber_Bando_Play");
    key("Left");
    open("Bando_Play");
    EXPECT_FALSE(drawn("press_Left")) << "a keyboard player's next round opens without the pad";
    press_screen();
    EXPECT_TRUE(drawn("press_Left"));
}

TEST_F(TouchControlsTest, TheSettingOnOrOffOverridesWhatWasLastPressed) {
    struct Case {
        TouchControls mode;
        bool after_key;
        bool after_press;
    };
    // The mode is set before the scene opens. Automatic is the only row whose two results differ,
    // since on and off ignore the input.
    for (const Case c : {Case{TouchControls::automatic, false, true}, Case{TouchControls::on, true, true},
                         Case{TouchControls::off, false, false}}) {
        SCOPED_TRACE(std::string(DeviceSettings::touch_controls_name(c.mode)));
        device().set_touch_controls(c.mode);
        open("bomber_Bando_Play");
        key("Down");
        EXPECT_EQ(drawn("joystick"), c.after_key);
        press_screen();
        EXPECT_EQ(drawn("joystick"), c.after_press);
    }
}

TEST_F(TouchControlsTest, TheSettingsBoardsSetTheDeviceFileAndNoPreference) {
    struct Case {
        const char* scene;
        const char* open_board;
        bool has_touch_controls;
    };
    const Case cases[] = {
        {"Bando_Play", "go_pause", true},       {"bomber_Bando_Play", "go_setting", true},
        {"Bando_Play_new", "go_setting", true},
        {"play_multi", "go_pause", true}, {"GamePlay", "btnPause", false},
        {"BanDo_Play", "btnPause", false},
    };
    // The expected state is carried through all rows in one runtime, so each board must show what
    // the one before it left. Six taps bring the volume to 40; the four boards with the touch
    // setting step it to on, off, automatic and on.
    int volume = 100;
    TouchControls mode = TouchControls::automatic;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        open(c.scene);
        tap(c.open_board);
        // Taken once the board is open, so keys written while the scene started are not blamed on
        // the taps below.
        const std::vector<std::string> keys_before = runtime->services().prefs().keys();

        GameObject* v = engine().find("go_volume");
        ASSERT_NE(v, nullptr) << "the volume is on the settings board";
        EXPECT_EQ(v->label_in_self_or_children()->text, "Volume " + std::to_string(volume) + "%");
        tap("go_volume");
        volume -= 10;
        EXPECT_EQ(v->label_in_self_or_children()->text, "Volume " + std::to_string(volume) + "%");
        // Label and file hold a percentage and the engine a fraction, so 90 becomes 0.9.
        EXPECT_FLOAT_EQ(engine().audio().volume(), static_cast<float>(volume) / 100.0f);

        GameObject* t = engine().find("go_touch_controls");
        EXPECT_EQ(t != nullptr, c.has_touch_controls);
        if (t != nullptr) {
            tap("go_touch_controls");
            mode = mode == TouchControls::automatic ? TouchControls::on
                   : mode == TouchControls::on      ? TouchControls::off
                                                    : TouchControls::automatic;
            EXPECT_EQ(t->label_in_self_or_children()->text,
                      "touch controls: " + std::string(DeviceSettings::touch_controls_name(mode)));
        }
        // The whole text is compared, so the order of the lines counts too. After the first row it
        // reads touch_controls on, volume 90 and fullscreen 0, each on its own line.
        EXPECT_EQ(test::file_text(device().path()),
                  "touch_controls " + std::string(DeviceSettings::touch_controls_name(mode)) + "\nvolume " +
                      std::to_string(volume) + "\nfullscreen 0\n");
        EXPECT_EQ(runtime->services().prefs().keys(), keys_before) << "no preference key is written";
    }

    // The next run starts at the stored volume.
    runtime.reset();
    app::RuntimeConfig config =
        app::RuntimeConfig::from(app::parse_settings(std::vector<std::string>{}).settings);
    // The second runtime gets the private folder in the test's temporary directory, where it can
    // find the stored file. The parsed default would point it at the user's own folder.
    config.services.private_dir = dir.file("private");
    config.services.data_dir = dir.file("private");
    app::Runtime next(std::move(config));
    EXPECT_FLOAT_EQ(next.engine().audio().volume(), static_cast<float>(volume) / 100.0f);
}

TEST(VolumeRound, EachPressGoesOneStepDownAndFromSilenceBackToFull) {
    std::vector<int> seen;
    int v = 100;
    // Going from 100 to 0 takes ten steps and gives eleven values; the twelfth is the jump back to
    // 100. Each value is stored before the step, so the start is included.
    for (int i = 0; i < 12; ++i) {
        seen.push_back(v);
        v = kit::next_volume(v);
    }
    EXPECT_EQ(seen, (std::vector<int>{100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0, 100}));
}

}  // namespace
}  // namespace kb::app

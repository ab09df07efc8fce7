// The device's own settings file: what is set is read back by the next run, a damaged file or line leaves
// the defaults, and the preference store is never written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/services/device_settings.h"
#include "platform/services/file_storage.h"
#include "platform/services/service_bundle.h"
#include "support/temp_dir.h"

namespace kb {
namespace {

TEST(DeviceSettings, WhatIsSetIsReadBackByTheNextRunAndTheFileIsReplacedWhole) {
    test::TempDir dir;
    // The two folders differ so that the test can tell which one is used: the settings go into the
    // second, which the test itself puts nothing else in.
    FileStorage files(dir.file("private"), dir.file("data"));
    Log log;
    {
        // The block ends this object before the next one is made, so what the second reads can
        // only have come from the file.
        DeviceSettings s(files, log);
        EXPECT_EQ(s.touch_controls(), TouchControls::automatic);
        EXPECT_EQ(s.volume_percent(), 100);
        EXPECT_EQ(s.window_width(), 0);
        EXPECT_FALSE(s.fullscreen());
        EXPECT_FALSE(std::filesystem::exists(s.path())) << "nothing is written before a change";
        s.set_touch_controls(TouchControls::off);
        s.set_volume_percent(70);
        s.set_window(1024, 600, true);
        EXPECT_EQ(s.path(), dir.file("data") + "/settings.txt");
    }
    DeviceSettings again(files, log);
    EXPECT_EQ(again.touch_controls(), TouchControls::off);
    EXPECT_EQ(again.volume_percent(), 70);
    EXPECT_FLOAT_EQ(again.volume(), 0.7f);
    EXPECT_EQ(again.window_width(), 1024);
    EXPECT_EQ(again.window_height(), 600);
    EXPECT_TRUE(again.fullscreen());
    // All settings stand in one file in a fixed order, a name and its values to a line. No
    // renderer line appears, as none was set.
    EXPECT_EQ(test::file_text(again.path()),
              "touch_controls off\nvolume 70\nwindow 1024 600\nfullscreen 1\n");
    // No temporary file is left beside it.
    int files_in_folder = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("data"))) {
        (void)entry;
        ++files_in_folder;
    }
    // One entry means the settings file alone; a temporary file left over from one of the three
    // changes would make it more.
    EXPECT_EQ(files_in_folder, 1);
    EXPECT_TRUE(log.all().empty());
}

TEST(DeviceSettings, ValuesOutOfRangeAreBroughtWithinIt) {
    test::TempDir dir;
    FileStorage files(dir.path(), dir.path());
    Log log;
    DeviceSettings s(files, log);
    struct Case {
        int asked;
        int kept;
    };
    // Values are kept in steps of ten, rounded to the nearest with halves going up: 44 becomes 40
    // and 45 becomes 50. What lies outside 0 to 100 ends at the nearer limit, so -30 gives 0 and
    // 250 gives 100.
    for (const Case c :
         {Case{-30, 0}, Case{0, 0}, Case{44, 40}, Case{45, 50}, Case{100, 100}, Case{250, 100}}) {
        s.set_volume_percent(c.asked);
        EXPECT_EQ(s.volume_percent(), c.kept) << c.asked;
    }
    // A size that is set is clamped on each side separately. A size read from the file is treated
    // differently: there a width of 100000 drops the line and leaves the default.
    s.set_window(0, 99999, false);
    EXPECT_EQ(s.window_width(), 1);
    EXPECT_EQ(s.window_height(), DeviceSettings::kMaxWindowSide);
}

TEST(DeviceSettings, ADamagedFileOrLineLeavesTheDefaults) {
    struct Case {
        const char* name;
        const char* text;
        TouchControls touch;
        int volume;
        int width;
        bool fullscreen;
    };
    // Each line is judged alone, so an unknown name or value costs only that line. In the last row
    // "colour blue" is skipped and the rest is taken, including the final line that has no
    // newline. Its volume of 33 becomes 30, so the rounding applies to values read from the file
    // as well.
    const Case cases[] = {
        {"empty", "", TouchControls::automatic, 100, 0, false},
        {"bytes", "\x01\xff\xfe\nvolume", TouchControls::automatic, 100, 0, false},
        {"unknown values", "touch_controls sometimes\nvolume loud\nwindow 0 600\nfullscreen yes\n",
         TouchControls::automatic, 100, 0, false},
        {"a huge window", "window 100000 600\n", TouchControls::automatic, 100, 0, false},
        {"good lines among bad", "colour blue\ntouch_controls on\nvolume 33\nwindow 800 600\nfullscreen 1",
         TouchControls::on, 30, 800, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // The file has to be in place before the settings object is made.
        dir.write("settings.txt", c.text);
        FileStorage files(dir.path(), dir.path());
        Log log;
        DeviceSettings s(files, log);
        EXPECT_EQ(s.touch_controls(), c.touch);
        EXPECT_EQ(s.volume_percent(), c.volume);
        EXPECT_EQ(s.window_width(), c.width);
        EXPECT_EQ(s.fullscreen(), c.fullscreen);
    }
}

// The renderer choice's line is kept as written, tabs and spaces included, beside the other settings.
TEST(DeviceSettings, TheRendererLineIsReadBackAsWrittenAndAnUnfitOneIsNotStored) {
    test::TempDir dir;
    FileStorage files(dir.path(), dir.path());
    Log log;
    // The value holds tabs, spaces, a colon and brackets, so it comes back whole only if
    // everything after the name and one space is taken as it stands, not split into words.
    const std::string line = "software_gl\tx11 :0 screen\tllvmpipe (LLVM 15.0.6, 256 bits)";
    {
        DeviceSettings s(files, log);
        s.set_volume_percent(60);
        s.set_renderer(line);
        // A newline would turn one setting into two lines of the file. This text and the next, one
        // character over the limit, are ignored, and the line set before them stays.
        s.set_renderer("two\nlines");
        s.set_renderer(std::string(DeviceSettings::kMaxRendererText + 1, 'x'));
        EXPECT_EQ(s.renderer(), line);
    }
    DeviceSettings again(files, log);
    EXPECT_EQ(again.renderer(), line);
    EXPECT_EQ(again.volume_percent(), 60);
    // A change writes the other settings too, with their defaults: the touch setting was never set
    // and stands as "auto". The window line is left out while no size has been set.
    EXPECT_EQ(test::file_text(again.path()),
              "touch_controls auto\nvolume 60\nfullscreen 0\nrenderer " + line + "\n");
}

TEST(DeviceSettings, TheBundleKeepsThemOutOfThePreferenceStore) {
    test::TempDir dir;
    Log log;
    ServiceBundleConfig config;
    config.private_dir = dir.path();
    ServiceBundle bundle(config, log);
    // One real preference is stored first, so the key list below shows that the store does record
    // what it is given and that the device's settings are not among it.
    bundle.prefs().set_int("sound", 1);
    bundle.device().set_volume_percent(20);
    bundle.device().set_touch_controls(TouchControls::on);
    bundle.device().set_window(800, 600, false);
    EXPECT_EQ(bundle.prefs().keys(), std::vector<std::string>{"sound"});
    // Both ways lead to one object, so a change made through device() is seen by code that holds
    // only the services.
    EXPECT_EQ(bundle.services().device, &bundle.device());
}

}  // namespace
}  // namespace kb

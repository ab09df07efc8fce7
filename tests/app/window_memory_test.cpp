// The window a run leaves is where the next run opens, unless the command line says otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings.h"
#include "app/window_memory.h"
#include "platform/core/log.h"
#include "platform/services/device_settings.h"
#include "platform/services/file_storage.h"
#include "support/temp_dir.h"

namespace kb::app {
namespace {

TEST(WindowMemory, TheStoredWindowOpensUnlessSizeOrFullscreenIsGiven) {
    struct Case {
        const char* name;
        bool stored;
        bool stored_full;
        std::vector<std::string> args;
        int width;
        int height;
        bool fullscreen;
    };
    // Each option overrides only its own part. With --size 800x450 the stored full screen stays
    // on, though no option asks for it; with --fullscreen the size stays at the stored 1024 by
    // 600.
    const Case cases[] = {
        {"first run", false, false, {}, 1280, 720, false},
        {"stored window", true, false, {}, 1024, 600, false},
        {"stored full screen", true, true, {}, 1024, 600, true},
        {"--size wins", true, true, {"--size", "800x450"}, 800, 450, true},
        {"--fullscreen wins", true, false, {"--fullscreen"}, 1024, 600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so a window stored by one row cannot reach the next.
        test::TempDir dir;
        std::vector<std::string> args = {"--data-dir", dir.path()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ParsedSettings parsed = parse_settings(args);
        ASSERT_FALSE(parsed.exit_code);
        // The window is stored after the parse, so parse_settings cannot have seen it and the
        // values must be picked up by with_remembered_window. The first run skips this and keeps
        // the default size.
        if (c.stored) {
            FileStorage files(dir.path(), dir.path());
            Log log;
            DeviceSettings(files, log).set_window(1024, 600, c.stored_full);
        }
        const AppSettings s = with_remembered_window(parsed.settings);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.fullscreen, c.fullscreen);
    }
}

}  // namespace
}  // namespace kb::app

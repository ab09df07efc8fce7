// The program's first screen in a real window loop (SDL's offscreen driver): it is built in the window's
// first frame, laid out for the size the window really has, also when full screen makes that another size
// than the one asked for (the offscreen driver's display is 1024 by 768).
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "app/runtime.h"
#include "app/settings.h"
#include "platform/core/engine.h"
#include "platform/sdl/window.h"
#include "support/temp_dir.h"

namespace kb::app {
namespace {

TEST(WindowStart, TheFirstScreenIsLaidOutForTheSizeTheWindowHas) {
    for (const bool fullscreen : {false, true}) {
        test::TempDir dir;
        RuntimeConfig config = RuntimeConfig::from(parse_settings(std::vector<std::string>{}).settings);
        config.width = 640;
        config.height = 360;
        config.services.private_dir = dir.file("private");
        config.services.data_dir = dir.file("private");
        std::vector<Screen> built;
        config.register_scenes = [&built](Engine& e) {
            e.scenes().add_part("Home", [&built](Engine& scene) { built.push_back(scene.screen()); });
        };
        Runtime runtime(std::move(config));
        sdl::WindowOptions options;
        options.width = 640;
        options.height = 360;
        options.fullscreen = fullscreen;
        options.max_frames = 3;
        ASSERT_EQ(sdl::run_window(runtime.engine(), options, [&](float dt) { runtime.run_frame(dt); }), 0);
        ASSERT_EQ(built.size(), 1u) << "the first screen is built once, in the first frame";
        EXPECT_EQ(built[0].width, runtime.engine().screen().width) << "full screen " << fullscreen;
        EXPECT_EQ(built[0].height, runtime.engine().screen().height) << "full screen " << fullscreen;
        EXPECT_EQ(runtime.engine().time().frame_count, 3);
    }
}

}  // namespace
}  // namespace kb::app

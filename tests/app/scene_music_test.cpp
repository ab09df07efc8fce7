// Each screen of the real program plays its music loop, and its buttons click.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "app/settings.h"
#include "platform/core/engine.h"
#include "support/temp_dir.h"

namespace kb::app {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class SceneMusic : public ::testing::Test {
  protected:
    // Private storage goes to a fresh temporary folder, so nothing saved by another run can change
    // which screen or sound comes first.
    SceneMusic() {
        RuntimeConfig config = RuntimeConfig::from(parse_settings(std::vector<std::string>{}).settings);
        config.services.private_dir = dir.file("private");
        config.services.ads.load_delay_seconds = 0.0f;
        runtime = std::make_unique<Runtime>(std::move(config));
        runtime->start(kDt);
    }
    Engine& engine() { return runtime->engine(); }
    // Runs two frames after asking for the scene, so callers look at a screen that has been loaded
    // and updated.
    void open(const std::string& name) {
        engine().load_scene(name);
        runtime->tick(kDt);
        runtime->tick(kDt);
    }
    // Declared before the runtime, so it is destroyed after it and the folder outlives the program
    // using it.
    test::TempDir dir;
    std::unique_ptr<Runtime> runtime;
};

TEST_F(SceneMusic, MenusShareALoopAndEachGameHasItsOwn) {
    struct Case {
        const char* scene;
        const char* music;
    };
    // Home is repeated last to show that the menu loop returns after a game's loop. Bando_Play and
    // BanDo_Play differ only in case, yet expect different music.
    const Case cases[] = {
        {"Home", "Music/menu"},
        {"home_bomb", "Music/menu"},
        {"Bando_Menu", "Music/menu"},
        {"Bando_Play", "Music/tank"},
        {"bomber_Bando_Play", "Music/bomber"},
        {"GamePlay", "Music/eggs"},
        {"BanDo_Play", "Music/eggs"},
        {"Home", "Music/menu"},
    };
    for (const Case& c : cases) {
        open(c.scene);
        EXPECT_EQ(engine().audio().music(), c.music) << c.scene;
    }
    // Every screen there is plays some loop.
    for (const std::string& screen : engine().scenes().screens()) {
        // Clearing the name first keeps the previous screen's loop from satisfying the check.
        engine().audio().set_music("");
        engine().load_scene_now(screen);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the name begins with "Music/".
        EXPECT_EQ(engine().audio().music().rfind("Music/", 0), 0u) << screen;
    }
}

TEST_F(SceneMusic, MenuButtonsClick) {
    // Takes out whatever was requested during start-up, leaving only the sounds of the press to
    // compare.
    engine().audio().take_requests();
    GameObject* button = engine().find("Kabloom");
    ASSERT_NE(button, nullptr);
    const Vec2 at = engine().screen_rect(*button).centre;
    engine().input().queue(PointerEvent{PointerEventKind::down, 0, at});
    // Press and release share one frame here, so the click must register without a frame between
    // them.
    engine().input().queue(PointerEvent{PointerEventKind::up, 0, at});
    runtime->tick(kDt);
    std::vector<std::string> names;
    for (const Audio::Request& r : engine().audio().take_requests())
        names.push_back(r.name);
    EXPECT_EQ(names, std::vector<std::string>{"Sounds/click"});
}

}  // namespace
}  // namespace kb::app

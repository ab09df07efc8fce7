// The real program's runtime on a fresh data folder, stepped at a fixed frame time with the paced
// interstitials closed as they come, for tests that play the games' screens in process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/runtime.h"
#include "app/settings.h"
#include "platform/core/engine.h"
#include "support/temp_dir.h"

namespace kb::test {

class GameRuntime {
  public:
    static constexpr float kDt = 1.0f / 60.0f;

    explicit GameRuntime(std::uint64_t seed = 5) {
        app::RuntimeConfig config =
            app::RuntimeConfig::from(app::parse_settings(std::vector<std::string>{}).settings);
        config.seed = seed;
        config.services.private_dir = dir.file("private");
        config.services.data_dir = dir.file("private");
        // The battle's requests go to a closed port.
        config.services.services.battle_server = "http://127.0.0.1:9/bomber_file/";
        // A rewarded advert is ready soon, so a lost life offers one.
        config.services.ads.load_delay_seconds = 0.0f;
        runtime = std::make_unique<app::Runtime>(std::move(config));
        runtime->start(kDt);
    }

    Engine& engine() { return runtime->engine(); }

    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) {
            if (runtime->advert_showing())
                runtime->services().ads().close();
            runtime->tick(kDt);
        }
    }

    /// Opens `scene` with the clock running and lets it settle (the tank's field arrives).
    void open(const char* scene, float seconds = 2.5f) {
        engine().time().time_scale = 1.0f;
        engine().load_scene(scene);
        run(seconds);
        ASSERT_EQ(engine().screen_name(), scene);
    }

    void focus(bool focused) {
        engine().input().queue(FocusEvent{focused});
        runtime->tick(kDt);
    }

    void key(const char* name) {
        engine().input().queue(KeyEvent{name, true});
        runtime->tick(kDt);
        engine().input().queue(KeyEvent{name, false});
        runtime->tick(kDt);
    }

    /// A pointer press and release at the centre of the first shown object named `name`.
    void tap(const char* name) {
        GameObject* o = engine().find(name);
        ASSERT_NE(o, nullptr) << name;
        const Vec2 at = engine().screen_rect(*o).centre;
        engine().input().queue(PointerEvent{PointerEventKind::down, 0, at});
        runtime->tick(kDt);
        engine().input().queue(PointerEvent{PointerEventKind::up, 0, at});
        runtime->tick(kDt);
    }

    bool shown(const char* name) { return engine().find(name) != nullptr; }

    TempDir dir;
    std::unique_ptr<app::Runtime> runtime;
};

}  // namespace kb::test

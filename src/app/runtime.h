#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/engine.h"
#include "platform/services/service_bundle.h"
#include "session/scene_names.h"

namespace kb::app {

struct AppSettings;

/// What a runtime is built from: the engine's seed and screen, the services, and the function that
/// registers the screens and templates (every subsystem by default; a test may register its own).
struct RuntimeConfig {
    std::uint64_t seed = 1;
    int width = 960;  ///< the picture (window or screenshot) in pixels; the screen is landscape inside it
    int height = 540;
    ServiceBundleConfig services;
    std::function<void(Engine&)> register_scenes;
    bool egg_symbols = false;  ///< stores the egg shooter's symbols setting as on before the first screen

    /// The configuration the program runs with.
    static RuntimeConfig from(const AppSettings& settings);
};

/// The running program without its front end: the seeded engine, its services and the registered screens.
/// A front end (the window or the headless driver) calls `start` once and then `tick` once per frame, and
/// draws or inspects `engine()` in between.
class Runtime {
  public:
    /// Screen name the program opens on.
    static constexpr const char* kFirstScene = session::screens::kHome;

    explicit Runtime(RuntimeConfig config);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// Starts like the program: builds "Home" at once and runs one frame of `first_delta` seconds.
    void start(float first_delta);
    /// One frame of the program's loop with the real frame time: polls the ad network, then runs an engine
    /// frame unless an advert is in front (the game is paused behind it). True when a frame ran.
    bool tick(float real_delta);
    /// `start` on the first call, `tick` on every later one: a front end whose screen size is known only
    /// once its window is open builds the first screen in its first frame.
    void run_frame(float real_delta);

    Engine& engine() { return *engine_; }
    ServiceBundle& services() { return *bundle_; }
    /// The advert in front of the game, or null.
    Advert* advert_showing() const { return bundle_->ads().showing(); }

  private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ServiceBundle> bundle_;
    bool started_ = false;
};

}  // namespace kb::app

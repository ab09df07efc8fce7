#include "app/runtime.h"

#include "app/register_all.h"
#include "app/settings.h"
#include "session/stored_keys.h"

namespace kb::app {

RuntimeConfig RuntimeConfig::from(const AppSettings& settings) {
    RuntimeConfig config;
    config.seed = settings.seed;
    config.width = settings.width;
    config.height = settings.height;
    config.services = settings.bundle_config();
    config.register_scenes = register_all;
    config.egg_symbols = settings.egg_symbols;
    return config;
}

Runtime::Runtime(RuntimeConfig config) : engine_(std::make_unique<Engine>(config.seed)) {
    // The size given is the picture's; the games are laid out on a landscape screen inside it.
    const Viewport::Size screen = Viewport::landscape_screen(config.width, config.height);
    engine_->screen().width = screen.width;
    engine_->screen().height = screen.height;
    engine_->set_surface_size(config.width, config.height);
    bundle_ = std::make_unique<ServiceBundle>(std::move(config.services), engine_->log());
    bundle_->attach(*engine_);
    if (config.egg_symbols)
        bundle_->prefs().set_int(session::keys::kEggSymbols, 1);
    if (config.register_scenes)
        config.register_scenes(*engine_);
    else
        register_all(*engine_);
}

Runtime::~Runtime() {
    // The engine goes first: objects removed with it may still reach the services (prefs, HTTP owners).
    engine_.reset();
    bundle_.reset();
}

void Runtime::start(float first_delta) {
    started_ = true;
    engine_->load_scene_now(kFirstScene);
    tick(first_delta);
}

void Runtime::run_frame(float real_delta) {
    if (started_)
        tick(real_delta);
    else
        start(real_delta);
}

bool Runtime::tick(float real_delta) {
    return bundle_->tick(*engine_, real_delta);
}

}  // namespace kb::app

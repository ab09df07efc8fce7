/*
 * Builds an engine and a service bundle over one temporary folder, then advances both through the
 * bundle's tick in fixed steps.
 */
#include "support/test_world.h"

#include <cmath>
#include <filesystem>

namespace kb::test {

TestWorld::TestWorld(std::uint64_t seed, std::function<void(ServiceBundleConfig&)> configure)
    : server_dir_(dir_.file("server")), engine_(std::make_unique<Engine>(seed)), engine(*engine_) {
    std::filesystem::create_directories(server_dir_);
    ServiceBundleConfig config;
    config.private_dir = dir_.file("private");
    config.data_dir = dir_.file("data");
    config.services.level_server = FileStorage::file_url(server_dir_) + "/";
    config.services.switch_server = config.services.level_server;
    config.ads.load_delay_seconds = 0.0f;
    config.ads.fill_rate = 1.0f;
    config.ads.advert_seconds = 5.0f;
    config.ad_seed = seed;
    // Runs after the defaults are filled in, so it can override them, and before the config is
    // moved into the bundle, after which changes would have no effect.
    if (configure)
        configure(config);
    bundle_ = std::make_unique<ServiceBundle>(std::move(config), engine.log());
    bundle_->attach(engine);
}

TestWorld::~TestWorld() {
    // The engine goes first, so that objects removed with it still reach live services.
    engine_.reset();
}

void TestWorld::step(int n) {
    for (int i = 0; i < n; ++i)
        bundle_->tick(engine, kFrameSeconds);
}

void TestWorld::run(float seconds) {
    // Rounds because the float quotient may land just under a whole number, where truncating would
    // lose a tick; 0.45 s gives 27.
    step(static_cast<int>(std::lround(seconds / kFrameSeconds)));
}

std::string TestWorld::write_server_file(std::string_view relative_path, std::string_view bytes) const {
    return dir_.write("server/" + std::string(relative_path), bytes);
}

}  // namespace kb::test

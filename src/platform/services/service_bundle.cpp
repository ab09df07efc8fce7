/*
 * Builds the services, publishes them as plain pointers in one `Services` struct, and runs each
 * tick so that an advert in front holds back the engine frame.
 */
#include "platform/services/service_bundle.h"

#include "platform/core/engine.h"

namespace kb {

ServiceBundle::ServiceBundle(ServiceBundleConfig config, Log& log) : config_(std::move(config)) {
    if (config_.data_dir.empty())
        config_.data_dir = config_.private_dir;
    // File storage comes first: the preference path is made from its private folder, and
    // `DeviceSettings` takes a reference to it.
    files_ = std::make_unique<FileStorage>(config_.private_dir, config_.data_dir);
    prefs_ = std::make_unique<Preferences>(files_->private_folder() + "/" + kPreferencesFile, log);
    http_ = std::make_unique<HttpClient>(log, config_.http);
    ads_ = std::make_unique<SimulatedAdNetwork>(config_.ads, config_.ad_seed);
    device_ = std::make_unique<DeviceSettings>(*files_, log);
    services_.prefs = prefs_.get();
    services_.http = http_.get();
    services_.files = files_.get();
    services_.ads = ads_.get();
    services_.device = device_.get();
    services_.settings = config_.services;
}

ServiceBundle::~ServiceBundle() = default;

void ServiceBundle::attach(Engine& engine) {
    engine.set_services(&services_);
    engine.audio().set_volume(device_->volume());
    engine.add_poller([http = http_.get()] { http->poll(); });
}

bool ServiceBundle::tick(Engine& engine, float real_delta) {
    if (before_tick_)
        before_tick_(engine, real_delta);
    ads_->poll(real_delta);
    // Read after the poll, so an advert that the poll takes away no longer blocks this tick's
    // frame.
    const bool ran = !ads_->showing();
    if (ran)
        engine.frame(real_delta);
    if (after_tick_)
        after_tick_(engine);
    return ran;
}

}  // namespace kb

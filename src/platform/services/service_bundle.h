#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/ad_network.h"
#include "platform/services/device_settings.h"
#include "platform/services/file_storage.h"
#include "platform/services/http_client.h"
#include "platform/services/preferences.h"
#include "platform/services/services.h"
#include "platform/services/simulated_ad_network.h"

namespace kb {

class Engine;
class Log;

/// What the program's services are built from.
struct ServiceBundleConfig {
    std::string private_dir;  ///< preferences ("prefs.sqlite3") and cached files
    std::string data_dir;     ///< screenshots; empty: the private folder
    ServiceSettings services;
    HttpSettings http;
    AdNetworkSettings ads;
    std::uint64_t ad_seed = 1;  ///< drives fill draws when the fill is a rate
};

/// Owns the program's services (preference store, HTTP client, file storage, simulated ad network) and the
/// `Services` that the games reach through `Engine::services()`.
///
/// The program's loop, every tick, with the real frame time:
///
///     bundle.tick(engine, real_dt);   // ads.poll(real_dt), then engine.frame(real_dt) unless an advert
///                                     // is in front
///
/// The ad network is not an engine poller: while an advert is in front the game behind it is paused (no
/// engine frames run, so its frame count and timers stand still), yet the advert's countdown must go on.
/// A front end keeps drawing the last frame and the advert card over it.
///
/// Lifetime: build it after the engine whose log it writes to. Its destructor writes no log line, so the
/// engine may be destroyed first (game objects then still reach the services while being removed).
class ServiceBundle {
  public:
    /// File name of the preference store inside the private folder.
    static constexpr const char* kPreferencesFile = "prefs.sqlite3";

    ServiceBundle(ServiceBundleConfig config, Log& log);
    ~ServiceBundle();
    ServiceBundle(const ServiceBundle&) = delete;
    ServiceBundle& operator=(const ServiceBundle&) = delete;

    /// Hands the services to `engine`, gives its audio the stored master volume and makes it poll the
    /// HTTP client once per frame.
    void attach(Engine& engine);
    /// One tick of the program's loop: polls the ad network, then runs an engine frame unless an advert is
    /// in front. True when a frame ran.
    bool tick(Engine& engine, float real_delta);
    /// Called around every tick (a replay recorder): `before` with the tick's real frame time before
    /// anything of the tick runs, `after` once it is over. Empty functions: nothing is called.
    void set_tick_observer(std::function<void(Engine&, float)> before, std::function<void(Engine&)> after) {
        before_tick_ = std::move(before);
        after_tick_ = std::move(after);
    }

    Services& services() { return services_; }
    Preferences& prefs() { return *prefs_; }
    HttpClient& http() { return *http_; }
    FileStorage& files() { return *files_; }
    SimulatedAdNetwork& ads() { return *ads_; }
    DeviceSettings& device() { return *device_; }
    const ServiceBundleConfig& config() const { return config_; }

  private:
    ServiceBundleConfig config_;
    std::unique_ptr<FileStorage> files_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<SimulatedAdNetwork> ads_;
    std::unique_ptr<DeviceSettings> device_;
    Services services_;
    std::function<void(Engine&, float)> before_tick_;
    std::function<void(Engine&)> after_tick_;
};

}  // namespace kb

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/services/service_bundle.h"
#include "support/temp_dir.h"

namespace kb::test {

/// A headless engine with real services in a temporary folder, stepped the way the program's loop steps:
/// every tick polls the ad network, then runs an engine frame unless an advert is in front.
///
///     kb::test::TestWorld world;                    // seed 1
///     kb::tank::register_module(world.engine);
///     world.write_server_file("A_armorix/0_level.txt", "35-20");
///     world.engine.load_scene_now("Bando_Play");
///     world.run(2.0f);                              // 120 ticks of 1/60 s
///
/// Defaults: preferences in `private_dir()`; the level and switch servers are the file:// address of
/// `server_dir()` (empty until you write files there); adverts load at once (on the next tick) and always
/// fill (`ads().set_fill(false)` for no fill) and last 5 s, or end with `ads().finish()` / `ads().close()`.
/// Against a real server (support/server_process.h):
///
///     kb::test::ServerProcess server(root.path());
///     kb::test::TestWorld world(1, [&](kb::ServiceBundleConfig& c) {
///         c.services.battle_server = server.base_url() + "bomber_file/";
///     });
class TestWorld {
  public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    /// `configure` may change the service settings before the services are built (server addresses,
    /// advert length, time-outs).
    explicit TestWorld(std::uint64_t seed = 1, std::function<void(ServiceBundleConfig&)> configure = {});
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    /// `n` ticks of 1/60 s.
    void step(int n = 1);
    /// As many ticks of 1/60 s as make `seconds` (rounded to the nearest tick).
    void run(float seconds);

    /// Writes a file that the file:// level and switch servers serve, e.g. "kabloom-mode-and-1-6-5.txt".
    std::string write_server_file(std::string_view relative_path, std::string_view bytes) const;

    const std::string& server_dir() const { return server_dir_; }
    const std::string& private_dir() const { return bundle_->config().private_dir; }
    Preferences& prefs() { return bundle_->prefs(); }
    HttpClient& http() { return bundle_->http(); }
    FileStorage& files() { return bundle_->files(); }
    SimulatedAdNetwork& ads() { return bundle_->ads(); }
    ServiceBundle& bundle() { return *bundle_; }

  private:
    TempDir dir_;
    std::string server_dir_;
    std::unique_ptr<Engine> engine_;

  public:
    /// The engine, with the services attached.
    Engine& engine;

  private:
    std::unique_ptr<ServiceBundle> bundle_;
};

}  // namespace kb::test

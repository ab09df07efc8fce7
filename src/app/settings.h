#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/ad_network.h"
#include "platform/services/http_client.h"
#include "platform/services/service_bundle.h"
#include "platform/services/services.h"

namespace kb::app {

/// Everything the program is started with: command-line options, each with a KABLOOM_ environment
/// fallback (`kabloom --help` lists them).
struct AppSettings {
    ServiceSettings services;  ///< the three server addresses (each ending in "/"), ad units, switch token
    HttpSettings http;
    AdNetworkSettings ads;
    std::string private_dir;       ///< preferences and cached files
    std::string data_dir;          ///< screenshots; the private folder
    std::string bundled_data_dir;  ///< the bundled levels, formula and switch file

    int width = 960;
    int height = 540;
    bool fullscreen = false;
    bool size_given = false;  ///< `--size` (or its variable) was given: it wins over the remembered size
    std::uint64_t seed = 1;   ///< the random seed: given, or drawn at start-up
    bool seed_given = false;
    bool egg_symbols =
        false;  ///< turns the egg shooter's colour-blind symbols on (stored, as the toggle does)

    bool verbose = false;  ///< also prints the diagnostic log on standard error

    bool headless = false;
    std::string script;       ///< headless command file; empty reads standard input
    float dt = 1.0f / 60.0f;  ///< headless frame time in seconds
    bool realtime = false;    ///< headless: each frame takes its frame time of wall time

    std::string frame_stats;  ///< window: file for the frame work's median, p95, p99 and largest; empty: none

    std::string record;  ///< replay file to record the run into; empty: none
    std::string replay;  ///< replay file to play; empty: none

    /// The services built from these settings.
    ServiceBundleConfig bundle_config() const;
};

/// The result of reading the command line: settings to run with, or an exit code (after `--help`, which
/// prints the options, or a bad option, which prints what is wrong).
struct ParsedSettings {
    AppSettings settings;
    std::optional<int> exit_code;
};

/// Reads the command line and the environment. Prints help and errors itself.
ParsedSettings parse_settings(int argc, const char* const* argv);
/// The same with the arguments after the program name, for tests.
ParsedSettings parse_settings(const std::vector<std::string>& args);

}  // namespace kb::app

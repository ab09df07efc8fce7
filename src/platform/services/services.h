#pragma once

#include <string>

namespace kb {

class Preferences;
class HttpClient;
class FileStorage;
class AdNetwork;
class DeviceSettings;

/// Addresses and identifiers the games use; filled from the command line and the environment.
struct ServiceSettings {
    std::string level_server;   ///< base address, ends in "/"
    std::string switch_server;  ///< base address, ends in "/"
    std::string battle_server;  ///< base address, ends in "/"
    std::string interstitial_unit = "kabloom-interstitial";
    std::string rewarded_unit = "kabloom-rewarded";
    std::string switch_token = "kblm";
};

/// The platform services the games reach through `Engine::services()`. Owned by the program (or a test).
struct Services {
    Preferences* prefs = nullptr;
    HttpClient* http = nullptr;
    FileStorage* files = nullptr;
    AdNetwork* ads = nullptr;
    DeviceSettings* device = nullptr;  ///< the player's own settings of this device (volume, window)
    ServiceSettings settings;
};

}  // namespace kb

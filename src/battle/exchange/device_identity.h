#pragma once

#include <string>

namespace kb {
class Preferences;
}

namespace kb::battle {

/// True for an identity as `device_id` makes them: 32 lower-case hexadecimal digits.
bool is_device_id(const std::string& text);

/// This device's battle identity: made once from the system's random source and stored under the key
/// `session::keys::kBattleDeviceId`; a stored value that is not an identity is replaced. The battle server
/// tells two devices apart by it, so it is not drawn from the game's seeded generator (two copies with one
/// seed would match).
std::string device_id(Preferences& prefs);

}  // namespace kb::battle

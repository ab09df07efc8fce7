/*
 * Gives the device a lasting identity: a well-formed stored value is returned as it is, and
 * anything else is replaced by a fresh one that is stored before it is returned.
 */
#include "battle/exchange/device_identity.h"

#include <random>

#include "platform/services/preferences.h"
#include "session/stored_keys.h"

namespace kb::battle {

bool is_device_id(const std::string& text) {
    if (text.size() != 32)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::string device_id(Preferences& prefs) {
    std::string stored = prefs.get_text(session::keys::kBattleDeviceId);
    if (is_device_id(stored))
        return stored;
    std::random_device source;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        // Each draw supplies 32 bits, or eight digits, so four draws make 32. Bytes go lowest
        // first, each with its high digit first: 0x12345678 becomes "78563412".
        unsigned word = source();
        for (int j = 0; j < 4; ++j) {
            id += kHex[(word >> 4) & 0xF];
            id += kHex[word & 0xF];
            word >>= 8;
        }
    }
    prefs.set_text(session::keys::kBattleDeviceId, id);
    return id;
}

}  // namespace kb::battle

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"

/// Writes fields of a behaviour into its `state` dump under their own names:
///
///     KB_STATE_FIELDS(out, rows, cols, walker.move_up, shown(gameOver));
///
/// Each item's key is its last identifier ("rows", "move_up", "gameOver"), so the keys printed cannot drift
/// from the fields. An item may name a field, a member of a field, or pass one field to a one-argument
/// function that turns it into JSON (as `session::name_or_null`). Values go through `kb::state::to_state`:
/// numbers, flags, texts and containers of them as JSON does, `Vec2` and `Vec3` as arrays of their
/// coordinates. Computed values with keys of their own are written by hand beside the list.
#define KB_STATE_FIELDS(out, ...)                                                                  \
    do {                                                                                           \
        static const std::vector<std::string> kb_state_keys_ = ::kb::state::keys_of(#__VA_ARGS__); \
        ::kb::state::put_all(out, kb_state_keys_, __VA_ARGS__);                                    \
    } while (false)

namespace kb::state {

/// The keys of a field list as the macro passes it: the last identifier of each top-level item.
std::vector<std::string> keys_of(std::string_view items);

template <class T>
nlohmann::json to_state(const T& value) {
    return nlohmann::json(value);
}
inline nlohmann::json to_state(const nlohmann::json& value) {
    return value;
}
inline nlohmann::json to_state(const Vec2& v) {
    return nlohmann::json::array({v.x, v.y});
}
inline nlohmann::json to_state(const Vec3& v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

/// Writes each value under the key of the same place in `keys`.
template <class... Values>
void put_all(nlohmann::json& out, const std::vector<std::string>& keys, const Values&... values) {
    std::size_t i = 0;
    ((out[keys.at(i++)] = to_state(values)), ...);
}

}  // namespace kb::state

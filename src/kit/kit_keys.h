#pragma once

/// The preference keys the kit's own controls read and write. The program's table of keys
/// (`session/stored_keys.h`) names them from here, so each key is spelled once.
namespace kb::kit::keys {

inline constexpr const char* kXRoot = "x_root";  ///< size and anchor of the direction pad, pixels

}  // namespace kb::kit::keys

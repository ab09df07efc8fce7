#pragma once

#include <cstdint>
#include <string_view>

namespace kb::server {

/// A Redis Cluster's slots: every key belongs to one of them.
inline constexpr std::uint16_t kHashSlots = 16384;

/// The slot of `key` as a Redis Cluster computes it: CRC16 (XMODEM) of the key modulo 16384, where a key with
/// a non-empty "{tag}" hashes only its first tag, so that keys sharing a tag share a slot.
std::uint16_t hash_slot(std::string_view key);

}  // namespace kb::server

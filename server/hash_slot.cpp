/*
 * Maps a key to its slot with a table-driven CRC16, taken over the whole key or just its braced
 * tag, and reduces the result modulo the slot count; the table is built at compile time.
 */
#include "hash_slot.h"

#include <array>

namespace kb::server {

namespace {

/// CRC16 with polynomial 0x1021, initial value 0, bits not reflected (the XMODEM variant).
constexpr std::array<std::uint16_t, 256> crc_table() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        auto crc = static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = crc_table();

std::uint16_t crc16(std::string_view bytes) {
    std::uint16_t crc = 0;
    for (unsigned char c : bytes)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ c) & 0xff]);
    return crc;
}

}  // namespace

std::uint16_t hash_slot(std::string_view key) {
    std::size_t open = key.find('{');
    if (open != std::string_view::npos) {
        std::size_t close = key.find('}', open + 1);
        // The first closing brace after the first opening one decides: "a{b}c" hashes "b", while
        // "a{}{b}" has open = 1 and close = 2, an empty tag, and is hashed whole.
        if (close != std::string_view::npos && close > open + 1)
            key = key.substr(open + 1, close - open - 1);
    }
    return static_cast<std::uint16_t>(crc16(key) % kHashSlots);
}

}  // namespace kb::server

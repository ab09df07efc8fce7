#pragma once

#include <string>
#include <string_view>

namespace kb {
class GameObject;
}

namespace kb::bomber {

/// A tile's name and shown flag are its state. These are the names every bomber game reads and writes.
namespace tile {

inline constexpr std::string_view stone = "nomoveB_stone";
inline constexpr std::string_view brick = "nomoveB_brick";
inline constexpr std::string_view reserved = "nomoveBBB_brick";
inline constexpr std::string_view empty = "nomove_offoff";
inline constexpr std::string_view hidden_prefix = "nomoveB_brick-";
inline constexpr std::string_view revealed_prefix = "canmoveB_";
inline constexpr std::string_view gate = "nomoveB_brick-GATE";
inline constexpr std::string_view gate_closed = "nomoveB_brick-GATE-FINISH";
inline constexpr std::string_view gate_open = "GATE-FINISH";

/// The item words, in the order of the power-up draw.
inline constexpr std::string_view item_words[5] = {"them_bom", "bom_dai", "di_nhanh", "them_mang",
                                                   "di_xuyen"};

/// The first 6 characters are "nomove": the tile stops the bomber.
bool stops_walker(std::string_view name);
/// The first 13 characters are "nomoveB_brick": a brick-like tile (brick, bomb cell, hidden item or gate,
/// closed gate).
bool brick_like(std::string_view name);

/// May the bomber enter this tile? Hidden tiles are floor; with walk-through, brick-like tiles too.
bool bomber_may_enter(const GameObject* tile, bool walk_through);
/// May an enemy enter this tile? Hidden tiles are floor; brick-passing enemies also pass brick-like ones.
bool enemy_may_enter(const GameObject* tile, bool pass_brick);

}  // namespace tile

}  // namespace kb::bomber

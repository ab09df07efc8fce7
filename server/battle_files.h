#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kb::server {

/// The suffixes of a battle's six data files, in a fixed order (the index is a file's number in the stores).
inline constexpr std::array<std::string_view, 6> kBattleSuffixes = {
    "gen.txt", "_check_ready_2.txt", "pl_1_pos.txt", "pl_1_ani.txt", "_pl_2_event.txt", "_pl_2_bom.txt"};

/// Battle slots are numbered 1 to 9; slot k's file is "b" k ".txt".
inline constexpr int kBattleSlots = 9;

/// One data file of one battle: the battle's prefix and the index of its suffix in `kBattleSuffixes`.
struct DataFile {
    std::string prefix;
    int suffix = 0;
    /// prefix + suffix, the name the clients use.
    std::string name() const;
    bool operator==(const DataFile&) const = default;
};

/// The slot number of a slot file name ("b1.txt" to "b9.txt" exactly), or nothing.
std::optional<int> parse_slot_file(std::string_view name);

/// "b" k ".txt" for slot k.
std::string slot_file_name(int slot);

/// Splits `name` into a prefix of the right shape and one of the six suffixes, or nothing. Whether the
/// prefix was really handed out is `BattlePrefixes::valid`'s question.
std::optional<DataFile> split_data_file(std::string_view name);

}  // namespace kb::server

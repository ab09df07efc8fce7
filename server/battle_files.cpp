/*
 * Translates between the battle files' names and their parts, a slot number or a prefix with a
 * suffix index, judging names by shape alone and answering nothing for one that does not fit.
 */
#include "battle_files.h"

#include "battle_prefixes.h"

namespace kb::server {

std::string DataFile::name() const {
    return prefix + std::string(kBattleSuffixes[static_cast<std::size_t>(suffix)]);
}

std::optional<int> parse_slot_file(std::string_view name) {
    if (name.size() != 6 || name[0] != 'b' || name[1] < '1' || name[1] > '9' || name.substr(2) != ".txt")
        return std::nullopt;
    return name[1] - '0';
}

std::string slot_file_name(int slot) {
    // Appended, not "b" + ...: GCC 12 at -O3 reports a false -Wrestrict overlap for that.
    std::string name = "b";
    name.append(std::to_string(slot)).append(".txt");
    return name;
}

std::optional<DataFile> split_data_file(std::string_view name) {
    // With a 50-character prefix, a name of 50 characters or fewer has no room for a suffix; the
    // rest of a longer one must equal a suffix exactly.
    if (name.size() <= BattlePrefixes::kLength)
        return std::nullopt;
    std::string_view prefix = name.substr(0, BattlePrefixes::kLength);
    std::string_view suffix = name.substr(BattlePrefixes::kLength);
    for (std::size_t i = 0; i < kBattleSuffixes.size(); ++i) {
        if (suffix == kBattleSuffixes[i])
            return DataFile{std::string(prefix), static_cast<int>(i)};
    }
    return std::nullopt;
}

}  // namespace kb::server

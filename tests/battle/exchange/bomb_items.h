#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "battle/exchange/battle_messages.h"
#include "platform/core/numeric.h"

namespace kb::test {

/// The items of every "bom" section of `received`, trimmed, in the order they came: what a reader saw of
/// the events written to it.
inline std::vector<std::string> bomb_items(std::string_view received) {
    std::vector<std::string> out;
    for (const battle::Section& s : battle::split_sections(received)) {
        if (s.word == "bom") {
            for (const std::string& item : s.items)
                out.push_back(std::string(trim(item)));
        }
    }
    return out;
}

}  // namespace kb::test

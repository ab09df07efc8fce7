/*
 * Turns the source text of a field list into JSON keys. keys_of cuts the text at its top-level
 * commas and reduces each piece to its last identifier. put_all pairs keys with values by
 * position, so each item must yield exactly one key.
 */
#include "platform/core/state_fields.h"

#include <cctype>

namespace kb::state {

namespace {

bool identifier_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

/// The last identifier of one item: "walker.move_up" gives "move_up", "name_or_null(go_col)" gives "go_col".
std::string last_identifier(std::string_view item) {
    std::size_t end = item.size();
    while (end > 0 && !identifier_char(item[end - 1]))
        --end;
    std::size_t begin = end;
    while (begin > 0 && identifier_char(item[begin - 1]))
        --begin;
    return std::string(item.substr(begin, end - begin));
}

}  // namespace

std::vector<std::string> keys_of(std::string_view items) {
    std::vector<std::string> keys;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= items.size(); ++i) {
        // A virtual comma past the end closes the last item: in "rows, cols" it comes at index 10.
        const char c = i < items.size() ? items[i] : ',';
        // The > of an arrow closes no bracket. Counting it would take depth to -1 in "p->x, y" and
        // hide the comma.
        const bool arrow = c == '>' && i > 0 && items[i - 1] == '-';
        if (c == '(' || c == '[' || c == '{' || c == '<')
            ++depth;
        else if ((c == ')' || c == ']' || c == '}' || c == '>') && !arrow)
            --depth;
        else if (c == ',' && depth == 0) {
            keys.push_back(last_identifier(items.substr(start, i - start)));
            start = i + 1;
        }
    }
    return keys;
}

}  // namespace kb::state

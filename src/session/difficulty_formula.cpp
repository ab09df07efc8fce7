/*
 * Splits the formula text at "-" and writes both numbers only once two pieces exist, so "30-21"
 * gives a = 30 and b = 21.
 */
#include "session/difficulty_formula.h"

#include <string>
#include <vector>

#include "platform/core/numeric.h"

namespace kb::session {

bool read_difficulty_formula(std::string_view text, DifficultyFormula& out) {
    if (text.empty())
        return false;
    std::vector<std::string> pieces = split(text, '-');
    if (pieces.size() < 2)
        return false;
    out.a = parse_int(pieces[0]);
    out.b = parse_int(pieces[1]);
    return true;
}

}  // namespace kb::session

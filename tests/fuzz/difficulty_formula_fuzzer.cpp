// The difficulty formula file comes from the level server: any bytes must read as two whole numbers or
// not at all, and the level file chosen from them must stay a sane level number for any level.
#include <climits>
#include <cstring>
#include <string>

#include "fuzz_target.h"
#include "session/difficulty_formula.h"
#include "tank/level_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kb::fuzz::require;
    // The first four bytes choose the level played; the rest is the formula text.
    int level = 1;
    if (size >= sizeof level) {
        std::memcpy(&level, data, sizeof level);
        data += sizeof level;
        size -= sizeof level;
    }
    kb::session::DifficultyFormula formula;
    if (!kb::session::read_difficulty_formula(kb::fuzz::as_text(data, size), formula)) {
        require(formula.a == 0 && formula.b == 0, "an unread formula leaves the values alone");
        return 0;
    }
    for (int l : {level, 1, formula.a, formula.a + (formula.a < INT_MAX), INT_MAX}) {
        if (l < 1)
            continue;  // levels start at 1
        kb::tank::LevelFile file = kb::tank::choose_level_file(l, formula.a, formula.b);
        require(file.number >= 1 && file.number <= l,
                "the file chosen is a level at or below the one played");
        require(file.difference >= 0, "the difference is never negative");
    }
    return 0;
}

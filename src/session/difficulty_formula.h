#pragma once

#include <string_view>

namespace kb::session {

/// The tank difficulty formula "a-b" as the formula file states it.
struct DifficultyFormula {
    int a = 0;  ///< the highest level whose file is used as itself
    int b = 0;  ///< the first level of the band of files higher levels reuse
};

/// Reads the formula leniently: the first two "-"-separated pieces as whole numbers (a piece that is not
/// one reads as 0). False, and `out` untouched, when the text has fewer than two pieces.
bool read_difficulty_formula(std::string_view text, DifficultyFormula& out);

}  // namespace kb::session

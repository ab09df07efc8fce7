#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kb {

/// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
int round_half_even(double value);

/// Drops the fraction towards zero (2.9 -> 2, -2.9 -> -2).
int truncate_to_int(double value);

/// Reads a decimal integer independently of the locale. Surrounding white space and a sign are allowed;
/// anything else (an empty text, letters, a fraction, an overflow) reads as `fallback`.
int parse_int(std::string_view text, int fallback = 0);

/// Reads a real with "." as the decimal point independently of the locale; a bad number reads as `fallback`.
double parse_real(std::string_view text, double fallback = 0.0);

/// Writes a real in its shortest form with "." as the decimal point: 3 -> "3", 4.5 -> "4.5", 0.1f -> "0.1".
std::string format_short(double value);

/// The text without leading and trailing white space (space, tab, CR, LF, vertical tab, form feed).
std::string_view trim(std::string_view text);

/// Splits at every occurrence of `separator`; "a--b" gives "a", "", "b" and "" gives one empty piece.
std::vector<std::string> split(std::string_view text, char separator);

}  // namespace kb

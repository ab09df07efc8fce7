/*
 * Converts between doubles, text and ints so that bad input gives a defined result instead of an
 * error. The two rounding functions clamp to the int range and turn NaN and infinities into 0. The
 * parsers share one path: trim, drop a plus sign, convert with from_chars, then accept the result
 * only if the whole text was used. Formatting goes the other way through to_chars, so neither
 * direction depends on the locale.
 */
#include "platform/core/numeric.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace kb {

int round_half_even(double value) {
    if (!std::isfinite(value))
        return 0;
    double rounded = std::nearbyint(value);  // the default floating-point mode rounds halves to even
    // The bounds are tested while the value is still a double, because casting an out-of-range
    // double to int is undefined. 3e9 comes back as 2147483647.
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

int truncate_to_int(double value) {
    if (!std::isfinite(value))
        return 0;
    double t = std::trunc(value);
    if (t >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

namespace {

// from_chars does not take a leading "+"; the wire texts may carry one.
std::string_view strip_plus(std::string_view t) {
    // The plus goes only when no second sign follows. "+-5" keeps it, and from_chars then refuses
    // the text instead of reading -5.
    if (t.size() > 1 && t.front() == '+' && t[1] != '-' && t[1] != '+')
        t.remove_prefix(1);
    return t;
}

}  // namespace

int parse_int(std::string_view text, int fallback) {
    std::string_view t = strip_plus(trim(text));
    if (t.empty())
        return fallback;
    int value = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // from_chars stops at the first character it can't use and still reports success. For "12px"
    // it stops at the p, so the end pointer check is what rejects the text.
    if (ec != std::errc() || ptr != t.data() + t.size())
        return fallback;
    return value;
}

double parse_real(std::string_view text, double fallback) {
    std::string_view t = strip_plus(trim(text));
    if (t.empty())
        return fallback;
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", hence the extra finite test.
    if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(value))
        return fallback;
    return value;
}

std::string format_short(double value) {
    if (!std::isfinite(value))
        return "0";
    if (value == 0.0)
        return "0";  // also turns -0 into "0"
    // Shortest text that reads back as the same 32-bit float, which is what game values are.
    char buffer[64];
    // Without the narrowing, a 0.1f widened to double would print its extra digits, such as
    // 0.10000000149011612.
    float f = static_cast<float>(value);
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
    if (ec != std::errc())
        return "0";
    std::string out(buffer, ptr);
    // to_chars may choose exponent form for very large or small values; keep plain decimals instead.
    if (out.find('e') != std::string::npos) {
        // 1e10 first comes out as "1e+10" and is rewritten here as "10000000000".
        auto [p2, ec2] = std::to_chars(buffer, buffer + sizeof buffer, f, std::chars_format::fixed);
        if (ec2 == std::errc())
            out.assign(buffer, p2);
    }
    return out;
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        auto pos = text.find(separator, start);
        if (pos == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, pos - start));
        // After a trailing separator start equals the text's size, where substr is still valid and
        // gives the last, empty piece: "a-" gives "a" and "".
        start = pos + 1;
    }
    return pieces;
}

}  // namespace kb

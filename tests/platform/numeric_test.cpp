/*
 * Pins down the number and text helpers with tables of input and expected output. The conversions
 * to int must give a defined result for input that has no int value, and the parsers must fall
 * back instead of accepting part of a text. Formatting and parsing are also tied together, since a
 * formatted float has to read back unchanged.
 */
#include "platform/core/numeric.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kb {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NumericTest, RoundHalfEven) {
    struct Case {
        double in;
        int out;
    };
    // Ties go to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. Values just off
    // a tie, such as 2.5001, round to the nearest. A finite value beyond the int range stops at
    // the limit, but NaN and infinity give 0.
    const Case cases[] = {{0.5, 0},
                          {1.5, 2},
                          {2.5, 2},
                          {3.5, 4},
                          {-0.5, 0},
                          {-1.5, -2},
                          {-2.5, -2},
                          {2.4999, 2},
                          {2.5001, 3},
                          {-2.5001, -3},
                          {7.0, 7},
                          {0.0, 0},
                          {-0.0, 0},
                          {12.5f, 12},
                          {13.5f, 14},
                          {1e12, std::numeric_limits<int>::max()},
                          {-1e12, std::numeric_limits<int>::min()},
                          {kNaN, 0},
                          {kInf, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(round_half_even(c.in), c.out) << c.in;
}

TEST(NumericTest, TruncateTowardsZero) {
    struct Case {
        double in;
        int out;
    };
    // Dropping the fraction moves negatives up, so -2.9 gives -2 and not -3. 3e10 stops at the
    // largest int, while an infinity gives 0.
    const Case cases[] = {{2.9, 2}, {-2.9, -2}, {0.99, 0},  {-0.99, 0},
                          {5.0, 5}, {kNaN, 0},  {-kInf, 0}, {3e10, std::numeric_limits<int>::max()}};
    for (const Case& c : cases)
        EXPECT_EQ(truncate_to_int(c.in), c.out) << c.in;
}

TEST(NumericTest, ParseIntReadsABadNumberAsTheFallback) {
    struct Case {
        const char* in;
        int out;
    };
    // Space around the number is allowed, but the rest must be one whole number: "12abc" does not
    // give 12. A number too large for an int gives the fallback and is not clamped, unlike in the
    // conversions from double.
    const Case cases[] = {{"42", 42},
                          {" 42 ", 42},
                          {"\t-3\r\n", -3},
                          {"+7", 7},
                          {"0", 0},
                          {"007", 7},
                          {"", 0},
                          {"   ", 0},
                          {"abc", 0},
                          {"12abc", 0},
                          {"4.5", 0},
                          {"1 2", 0},
                          {"--1", 0},
                          {"+-1", 0},
                          {"+", 0},
                          {"99999999999", 0},
                          {"2147483647", 2147483647},
                          {"-2147483648", -2147483648}};
    for (const Case& c : cases)
        EXPECT_EQ(parse_int(c.in), c.out) << '"' << c.in << '"';
    // With the default fallback, a failure looks the same as a parsed 0. A fallback of -1 tells
    // them apart.
    EXPECT_EQ(parse_int("x", -1), -1);
    EXPECT_EQ(parse_int("5", -1), 5);
}

TEST(NumericTest, ParseRealUsesAPointWhateverTheLocale) {
    struct Case {
        const char* in;
        double out;
    };
    // "3,5" must give 0 and not 3, so a number followed by leftovers is refused as a whole. The
    // words for NaN and infinity are refused too, although the C library's strtod would accept
    // them.
    const Case cases[] = {{"4.5", 4.5}, {"-0.25", -0.25},   {" 35 ", 35.0},  {"+1.5", 1.5},
                          {".5", 0.5},  {"3.", 3.0},        {"1e3", 1000.0}, {"3,5", 0.0},
                          {"", 0.0},    {"abc", 0.0},       {"1.2.3", 0.0},  {"nan", 0.0},
                          {"inf", 0.0}, {"-infinity", 0.0}, {"0.1\r\n", 0.1}};
    auto check = [&] {
        for (const Case& c : cases)
            EXPECT_DOUBLE_EQ(parse_real(c.in), c.out) << '"' << c.in << '"';
        EXPECT_DOUBLE_EQ(parse_real("bad", 2.5), 2.5);
    };
    check();
    // A locale with a decimal comma must change nothing.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        // A null result means the locale is not installed, so the next name is tried. With none of
        // them installed, only the check above has run. The numeric locale belongs to the whole
        // process, so it is put back to "C" before later tests run.
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            check();
            std::setlocale(LC_NUMERIC, "C");
            break;
        }
    }
}

TEST(NumericTest, FormatShort) {
    struct Case {
        double in;
        const char* out;
    };
    // 0.1f widened to double is slightly more than 0.1, yet "0.1" is expected, so digits beyond
    // float precision must not show. Negative zero loses its sign, and 1e10 is written without an
    // exponent.
    const Case cases[] = {{3.0, "3"},     {4.5, "4.5"},         {0.1f, "0.1"},
                          {-2.0, "-2"},   {0.0, "0"},           {-0.0, "0"},
                          {1.25, "1.25"}, {100000.0, "100000"}, {3.14159f, "3.14159"},
                          {-0.5, "-0.5"}, {0.05f, "0.05"},      {1e10, "10000000000"},
                          {kNaN, "0"},    {kInf, "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(format_short(c.in), c.out) << c.in;
    // A formatted float reads back as the same float.
    for (float f : {0.3f, 1.0f / 3.0f, 123.456f, -7.25f, 0.016666668f})
        EXPECT_EQ(static_cast<float>(parse_real(format_short(f))), f) << f;
}

TEST(NumericTest, TrimAndSplit) {
    EXPECT_EQ(trim("  a b \r\n"), "a b");
    EXPECT_EQ(trim("\t\v\f"), "");
    EXPECT_EQ(trim(""), "");
    struct Case {
        const char* in;
        char sep;
        std::vector<std::string> out;
    };
    // There is one more piece than there are separators, and empty pieces are kept: "a--b" has two
    // separators and gives three pieces. Empty text gives one empty piece, not an empty list.
    const Case cases[] = {{"a--b", '-', {"a", "", "b"}}, {"", '-', {""}},        {"35-20", '-', {"35", "20"}},
                          {"#a#b", '#', {"", "a", "b"}}, {"x+", '+', {"x", ""}}, {"plain", '+', {"plain"}}};
    for (const Case& c : cases)
        EXPECT_EQ(split(c.in, c.sep), c.out) << '"' << c.in << '"';
}

}  // namespace
}  // namespace kb

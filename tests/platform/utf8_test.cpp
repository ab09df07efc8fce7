/*
 * Feeds byte strings to valid_utf8 and compares the results: well-formed text comes back
 * unchanged, while broken bytes turn into U+FFFD, whose three UTF-8 bytes are held in r.
 */
#include "platform/core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace kb {
namespace {

TEST(Utf8Test, ValidTextStaysAndEachBadPieceBecomesOneReplacement) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        std::string out;
        const char* what;
    };
    // The number of replacements depends on how long a sequence could still become a character. E2
    // 82 could, so the pair gives one; after E0 a second byte of 80 is ruled out, so E0 80 80
    // gives three. The NUL row passes a length, since the string would otherwise end at the NUL.
    const Case cases[] = {
        {"", "", "empty"},
        {"plain ascii\n", "plain ascii\n", "ASCII"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xA3", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xA3",
         "two, three, four bytes"},
        {"go\xFF", "go" + r, "a byte that never starts a character"},
        {"caf\xE9!", "caf" + r + "!", "a Latin-1 letter"},
        {"\xC3", r, "a lead byte at the end"},
        {"\xE2\x82", r, "a three-byte character cut short: one replacement"},
        {"\xE2\x82x", r + "x", "cut short before an ASCII byte, which stays"},
        {"\x80\x80", r + r, "two stray continuation bytes"},
        {"\xC0\x80", r + r, "an overlong NUL"},
        {"\xE0\x80\x80", r + r + r, "an overlong three-byte form"},
        {"\xED\xA0\x80", r + r + r, "a surrogate"},
        {"\xF4\x90\x80\x80", r + r + r + r, "above U+10FFFF"},
        {"\xF0\x9F\x92", r, "a four-byte character cut short"},
        {std::string("a\0b", 3), std::string("a\0b", 3), "NUL is valid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valid_utf8(c.in), c.out) << c.what;
}

}  // namespace
}  // namespace kb

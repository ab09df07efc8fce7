/*
 * Copies text while replacing malformed UTF-8, so the result is always well formed. Each round
 * reads one lead byte, works out how many continuation bytes must follow, and appends either the
 * whole sequence or one replacement character.
 */
#include "platform/core/utf8.h"

namespace kb {

std::string valid_utf8(std::string_view text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Continuation bytes a lead allows, and the narrower range of the first one (no overlong forms,
        // no surrogates, nothing above U+10FFFF).
        int needed = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            // E0 80 80 would be an overlong form, so after E0 the next byte must be at least A0.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        std::size_t end = i + 1;
        int got = 0;
        while (got < needed && end < text.size()) {
            const auto next = static_cast<unsigned char>(text[end]);
            if (next < low || next > high)
                break;
            // The narrowed range applies to the first continuation byte only.
            low = 0x80;
            high = 0xBF;
            ++end;
            ++got;
        }
        if (needed > 0 && got == needed)
            out.append(text.substr(i, end - i));
        else
            out.append(kReplacement);
        // The byte that broke a sequence is read again as a lead: E2 82 41 gives one replacement
        // and then "A".
        i = end;
    }
    return out;
}

}  // namespace kb

#pragma once

#include <string>
#include <string_view>

namespace kb {

/// `text` as valid UTF-8: each maximal piece of an ill-formed sequence (a stray or missing continuation
/// byte, an overlong form, a surrogate, a code point above U+10FFFF) becomes one U+FFFD; valid text is
/// returned unchanged.
std::string valid_utf8(std::string_view text);

}  // namespace kb

#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kb::render {

/// Synthesises the clip named in the manifest as mono 16-bit samples at `sample_rate`; empty for a name
/// the manifest does not list. The same name always gives the same samples.
std::vector<std::int16_t> synthesize_sound(std::string_view name, int sample_rate);

}  // namespace kb::render

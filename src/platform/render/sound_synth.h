#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kb::render {

/// Synthesises the clip registered under `name` as mono 16-bit samples at `sample_rate`; empty for a name
/// not registered. The same name always gives the same samples.
std::vector<std::int16_t> synthesize_sound(std::string_view name, int sample_rate);

}  // namespace kb::render

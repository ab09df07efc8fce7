#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kb::render {

/// Synthesises the music loop registered under `name` as mono 16-bit samples at `sample_rate`: a few bars of
/// bass, chords, a tune and a beat that join seamlessly when the loop starts again. Empty for an unknown
/// name. The same name always gives the same samples.
std::vector<std::int16_t> synthesize_music(std::string_view name, int sample_rate);

}  // namespace kb::render

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kb::render {

/// The music loops there are ("Music/menu", "Music/tank", ...), in a fixed order.
const std::vector<std::string>& music_names();

/// Synthesises the music loop `name` as mono 16-bit samples at `sample_rate`: a few bars of bass, chords,
/// a tune and a beat that join seamlessly when the loop starts again. Empty for an unknown name. The same
/// name always gives the same samples.
std::vector<std::int16_t> synthesize_music(std::string_view name, int sample_rate);

}  // namespace kb::render
